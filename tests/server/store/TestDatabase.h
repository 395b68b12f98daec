#pragma once

#include <string>

namespace rb::server::test {

// An empty database of the engine the test binary runs its storage cases on, for one test: a SQLite file in
// the server's tests, a schema of its own on the cluster's PostgreSQL in the cluster tests. Opening the
// address again opens the same database, as a restarted server would.
std::string FreshDatabase(const std::string& name);
// Removes what FreshDatabase made.
void DropDatabase(const std::string& address);

} // namespace rb::server::test
