/*
 * Computes and verifies the modulo-10 check digit of a product code; checks() compares the last
 * digit with what checkDigit() gives for those before it.
 */
#include "core/ProductCode.h"

#include <algorithm>

namespace ProductCode {

namespace {

bool allDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}

std::optional<int> checkDigit(const QString& digits)
{
    const qsizetype n = digits.size();
    if ((n != 7 && n != 11 && n != 12) || !allDigits(digits))
        return std::nullopt;
    // Weights 3 and 1 alternate from the digit next to the check digit.
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += (digits.at(n - 1 - i).unicode() - u'0') * (i % 2 == 0 ? 3 : 1);
    // For "1234567" the sum is 21+6+15+4+9+2+3 = 60; 10 - 0 is 10, which the outer % 10 turns into
    // the digit 0.
    return (10 - sum % 10) % 10;
}

bool looksLikeOne(const QString& code)
{
    const qsizetype n = code.size();
    return (n == 8 || n == 12 || n == 13) && allDigits(code);
}

bool checks(const QString& code)
{
    if (!looksLikeOne(code))
        return false;
    const std::optional<int> expected = checkDigit(code.left(code.size() - 1));
    return expected && *expected == code.back().unicode() - u'0';
}

}
