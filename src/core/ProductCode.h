#pragma once
#include <QString>
#include <optional>

// The numbering codes printed on bottles (EAN-13, EAN-8, UPC-A): a string
// of 8, 12 or 13 digits whose last digit checks the others.
namespace ProductCode {

// The check digit of the digits before it, or none when `digits` is not a
// string of 7, 11 or 12 digits.
std::optional<int> checkDigit(const QString& digits);

// Whether `code` has the length and digits of one of these codes; a code
// that does but whose last digit does not check is most likely mistyped.
bool looksLikeOne(const QString& code);
bool checks(const QString& code);

}
