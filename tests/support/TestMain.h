#pragma once
// Every test class of a test program registers itself with ENOCELL_TEST; the
// shared main() runs them all and fails when any of them fails.
#include <QObject>
#include <functional>
#include <vector>

namespace testing_support {
using Factory = std::function<QObject*()>;
std::vector<std::pair<const char*, Factory>>& registry();
struct Registrar {
    Registrar(const char* name, Factory f) { registry().emplace_back(name, std::move(f)); }
};
}

#define ENOCELL_TEST(Class)                                                                                            \
    static testing_support::Registrar enocellRegistrar_##Class(#Class, [] { return new Class; });

// A class that runs once on each engine: made with false for the embedded
// file, with true for a database of the tests' own server.
#define ENOCELL_TEST_ON_BOTH_ENGINES(Class)                                                                            \
    static testing_support::Registrar enocellRegistrar_##Class(#Class, [] { return new Class(false); });               \
    static testing_support::Registrar enocellServerRegistrar_##Class(#Class ":server", [] { return new Class(true); });
