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
