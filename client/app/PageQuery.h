#pragma once

#include <string>
#include <vector>

#include "app/ClientApp.h"

namespace rb {

// The page's query string ("?bot=trader&seed=7&turns=20&language=English") in place of the desktop's command line:
// the options that make sense in a browser, checked as the command line checks them. A value that does not check
// leaves its option as it was; each such problem is answered as one line for the console.
std::vector<std::string> ApplyPageQuery(const std::string& query, ClientApp::Options& options);

} // namespace rb
