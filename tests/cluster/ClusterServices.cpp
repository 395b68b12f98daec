#include "ClusterServices.h"

#include "store/TestDatabase.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <unistd.h>

namespace rb::server::test {
namespace {

// services.env: KEY='value' lines.
std::map<std::string, std::string> ReadServices() {
    std::map<std::string, std::string> out;
    std::ifstream in(std::string(RB_CLUSTER_DIR) + "/services.env");
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && line.size() >= eq + 3 && line[eq + 1] == '\'' && line.back() == '\'') {
            out[line.substr(0, eq)] = line.substr(eq + 2, line.size() - eq - 3);
        }
    }
    return out;
}

const std::map<std::string, std::string>& Services() {
    static const auto services = ReadServices();
    return services;
}

bool Exec(const std::string& sql) {
    PGconn* c = PQconnectdb(ServicesDatabaseUrl().c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, ("SET client_min_messages = warning; " + sql).c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        EXPECT_TRUE(ok) << PQerrorMessage(c);
        PQclear(r);
    } else {
        ADD_FAILURE() << "cluster database: " << PQerrorMessage(c);
    }
    PQfinish(c);
    return ok;
}

std::string SchemaOf(const std::string& address) {
    const auto at = address.rfind("search_path%3D");
    return at == std::string::npos ? std::string() : address.substr(at + 14);
}

} // namespace

std::string ServicesDatabaseUrl() {
    auto it = Services().find("RB_DATABASE_URL");
    return it == Services().end() ? std::string() : it->second;
}

std::string ServicesNatsUrl() {
    auto it = Services().find("RB_NATS_URL");
    return it == Services().end() ? std::string() : it->second;
}

// A schema of its own on the one database: the test's tables go there through the search path.
std::string FreshDatabase(const std::string& name) {
    static std::atomic<int> n{0};
    std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(n++) + "_";
    for (char c : name) {
        schema += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    }
    schema = schema.substr(0, 60);
    Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema);
    return ServicesDatabaseUrl() + "&options=-csearch_path%3D" + schema;
}

void DropDatabase(const std::string& address) {
    if (const std::string schema = SchemaOf(address); !schema.empty()) {
        Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    }
}

} // namespace rb::server::test
