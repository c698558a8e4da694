/*
 * Moves console output of the GNU Radio logging backend from standard output to standard error and
 * adds a sink that records errors by logger name. route_library_log() creates that sink;
 * failure_text() later looks up an exception's text in it as if it were a logger name. Until the
 * sink exists, failure_text() returns its argument unchanged.
 */
#include "app/library_log.h"

#include <gnuradio/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <map>
#include <memory>
#include <mutex>

namespace kvq {
namespace {

//! Remembers the last error message of each logger.
class last_errors : public spdlog::sinks::base_sink<std::mutex>
{
public:
    std::string of(const std::string& logger)
    {
        // mutex_ belongs to base_sink, which already holds it when it calls sink_it_(). This
        // method is called from outside, so it takes the lock itself.
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = d_errors.find(logger);
        return found == d_errors.end() ? std::string() : found->second;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // Critical messages count too, and a later error replaces the earlier one. Name and
        // payload are views that are only good during the call, hence the copies.
        if (msg.level >= spdlog::level::err)
            d_errors[std::string(msg.logger_name.begin(), msg.logger_name.end())] =
                std::string(msg.payload.begin(), msg.payload.end());
    }
    void flush_() override {}

private:
    std::map<std::string, std::string> d_errors;
};

std::shared_ptr<last_errors>& errors()
{
    // Null until route_library_log() fills it, and still null if that function returns early.
    static std::shared_ptr<last_errors> sink;
    return sink;
}

bool writes_to_stdout(const spdlog::sink_ptr& sink)
{
    using namespace spdlog::sinks;
    return std::dynamic_pointer_cast<ansicolor_stdout_sink_st>(sink) ||
           std::dynamic_pointer_cast<ansicolor_stdout_sink_mt>(sink) ||
           std::dynamic_pointer_cast<stdout_sink_st>(sink) ||
           std::dynamic_pointer_cast<stdout_sink_mt>(sink);
}

} // namespace

void route_library_log()
{
    gr::logging& logging = gr::logging::singleton();
    auto backend = std::dynamic_pointer_cast<spdlog::sinks::dist_sink_mt>(logging.default_backend());
    if (!backend)
        return;
    // A copy: the loop changes the backend's own list.
    const std::vector<spdlog::sink_ptr> sinks = backend->sinks();
    for (const spdlog::sink_ptr& sink : sinks) {
        if (!writes_to_stdout(sink))
            continue;
        auto to_stderr = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        to_stderr->set_pattern(gr::logging::default_pattern);
        // The replacement keeps the threshold of the sink it stands in for, so the same messages
        // get through.
        to_stderr->set_level(sink->level());
        backend->remove_sink(sink);
        backend->add_sink(to_stderr);
    }
    errors() = std::make_shared<last_errors>();
    backend->add_sink(errors());
}

std::string failure_text(const std::string& what)
{
    const std::string cause = errors() ? errors()->of(what) : std::string();
    return cause.empty() ? what : what + ": " + cause;
}

} // namespace kvq
