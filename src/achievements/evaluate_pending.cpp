// Interim: the achievement definitions land with their own change, which
// replaces this file. Until then nothing unlocks.
#include "achievements/evaluate.hpp"

namespace achievements {

std::vector<std::string> evaluate(sqlite::Connection&) { return {}; }

void evaluate_and_notify(app::App&, sqlite::Connection&) {}

}  // namespace achievements
