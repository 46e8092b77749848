#pragma once
#include <QByteArray>

// What the fuzzers feed with arbitrary bytes. Each must return normally for any
// input: a refused input is an AppError caught here, never a crash or a hang.
namespace fuzz_targets {
void languageFile(const QByteArray& bytes);
// True when the template was laid out, false when it was refused.
bool reportTemplate(const QByteArray& bytes);
void expression(const QByteArray& bytes);
}
