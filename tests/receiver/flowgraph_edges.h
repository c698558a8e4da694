#ifndef KVQ_TESTS_RECEIVER_FLOWGRAPH_EDGES_H
#define KVQ_TESTS_RECEIVER_FLOWGRAPH_EDGES_H

// The connections of a running flowgraph between a receiver's member blocks,
// read from GNU Radio's flattened edge list.

#include <gnuradio/basic_block.h>
#include <gnuradio/top_block.h>

#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kvq {

//! A block that a receiver holds, under the receiver's name for it.
struct member_block {
    std::string name;
    gr::basic_block_sptr block;
};

//! One connection from an output port of one member to an input port of another.
struct member_edge {
    std::string from;
    int from_port;
    std::string to;
    int to_port;

    bool operator<(const member_edge& o) const
    {
        return std::tie(from, from_port, to, to_port) < std::tie(o.from, o.from_port, o.to, o.to_port);
    }
    bool operator==(const member_edge& o) const
    {
        return !(*this < o) && !(o < *this);
    }
};

void PrintTo(const member_edge& e, std::ostream* out);

/*!
 * \brief The connections between \p members in the flattened graph of the
 * flowgraph \p fg, which exists only while it runs: \p fg is started, read
 * and stopped again.
 *
 * The flattened graph holds primitive blocks only. A primitive member stands
 * for itself. A composed member (a hierarchical block) stands for the inner
 * blocks that it made while it was made: GNU Radio numbers blocks in the order
 * of their making, so these are the blocks numbered after it and before the
 * next member. Edges inside one composed member are left out; an edge from or
 * to a block that belongs to no member is named "unknown <alias>".
 */
std::set<member_edge> member_edges(const gr::top_block_sptr& fg,
                                   const std::vector<member_block>& members);

} // namespace kvq

#endif
