/*
 * Hands each input of libFuzzer, as raw bytes, to the language file target, under one lasting Qt
 * application object.
 */
#include "FuzzTargets.h"

#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_targets::languageFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
