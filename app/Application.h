#pragma once

namespace qv {

// Builds the application from its parts and runs it until it quits.
int runApplication(int argc, char** argv);

} // namespace qv
