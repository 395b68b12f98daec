#pragma once

#include <string>

namespace rb::server::test {

// The PostgreSQL server and nats-server that scripts/cluster-services started for the cluster's tests (the
// CTest fixture cluster_services); empty when they are not running.
std::string ServicesDatabaseUrl();
std::string ServicesNatsUrl();

} // namespace rb::server::test
