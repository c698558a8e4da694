#ifndef KVQ_TESTS_APP_POLLING_H
#define KVQ_TESTS_APP_POLLING_H

#include <functional>

namespace kvq {

/// Calls done every few milliseconds until it returns true (then true) or
/// until timeout_s seconds have passed (then false).
bool poll_until(const std::function<bool()>& done, double timeout_s);

} // namespace kvq

#endif
