/*
 * Runs a flowgraph just long enough to copy its flattened edge list, then rewrites the edges in
 * terms of the members that the caller named. Each edge line is split into two endpoints, whose
 * aliases are looked up in the block registry and traced to a member by block number. The result
 * is a set, so edges that become equal after renaming appear once.
 */
#include "flowgraph_edges.h"

#include <gnuradio/block_registry.h>
#include <gnuradio/hier_block2.h>

#include <map>
#include <sstream>
#include <exception>
#include <stdexcept>

namespace kvq {
namespace {

struct endpoint {
    std::string alias;
    int port;
};

// "alias:port" as the edge list writes it.
endpoint parse_endpoint(const std::string& text)
{
    // The last colon is the separator, so an alias may hold colons itself: "a:b:0" gives alias a:b
    // and port 0.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("edge list: no port in '" + text + "'");
    return { text.substr(0, colon), std::stoi(text.substr(colon + 1)) };
}

// Names every block of the flattened graph after the member it belongs to.
class member_lookup
{
public:
    explicit member_lookup(const std::vector<member_block>& members)
    {
        // The map points into members, which must therefore outlive this object unchanged.
        for (const auto& m : members)
            d_by_id[m.block->unique_id()] = &m;
    }

    std::string name_of(const std::string& alias) const
    {
        gr::basic_block_sptr block;
        try {
            block = global_block_registry.block_lookup(pmt::intern(alias));
        } catch (const std::exception&) {
            return "unknown " + alias;
        }
        // The member made last before (or as) this block.
        auto owner = d_by_id.upper_bound(block->unique_id());
        // With a composed member numbered 10 and a primitive one numbered 15, block 12 steps back
        // to 10 and takes its name, block 17 steps back to 15 and is unknown, and block 7 has no
        // owner.
        if (owner == d_by_id.begin())
            return "unknown " + alias;
        --owner;
        const member_block& m = *owner->second;
        const bool composed = std::dynamic_pointer_cast<gr::hier_block2>(m.block) != nullptr;
        if (m.block == block || (composed && owner->first != block->unique_id()))
            return m.name;
        return "unknown " + alias;
    }

private:
    std::map<long, const member_block*> d_by_id;
};

} // namespace

void PrintTo(const member_edge& e, std::ostream* out)
{
    *out << e.from << ":" << e.from_port << " -> " << e.to << ":" << e.to_port;
}

std::set<member_edge> member_edges(const gr::top_block_sptr& fg,
                                   const std::vector<member_block>& members)
{
    const member_lookup lookup(members);
    std::set<member_edge> edges;
    fg->start();
    std::istringstream list(fg->edge_list());
    fg->stop();
    fg->wait();
    for (std::string line; std::getline(list, line);) {
        const auto arrow = line.find("->");
        if (arrow == std::string::npos)
            continue;
        const endpoint src = parse_endpoint(line.substr(0, arrow));
        const endpoint dst = parse_endpoint(line.substr(arrow + 2));
        const std::string from = lookup.name_of(src.alias);
        const std::string to = lookup.name_of(dst.alias);
        // For a composed member the port is that of its inner block, not its own.
        if (from != to)
            edges.insert({ from, src.port, to, dst.port });
    }
    return edges;
}

} // namespace kvq
