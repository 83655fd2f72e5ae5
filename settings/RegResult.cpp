/*
 * Turns a registry routine's answer into the form asked for, whichever of none, text or number it
 * holds.
 */
#include "settings/RegResult.h"

QString RegResult::toText() const {
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    if (const auto *number = std::get_if<qint32>(&m_value))
        return QString::number(*number);
    return QString();
}

std::optional<qint32> RegResult::toNumber() const {
    if (const auto *number = std::get_if<qint32>(&m_value))
        return *number;
    if (const auto *text = std::get_if<QString>(&m_value)) {
        bool ok = false;
        // Base 10 only, so " 42 " gives 42 while "0x2A" or "Error" fails and yields no number.
        const qint32 value = text->trimmed().toInt(&ok, 10);
        return ok ? std::optional<qint32>(value) : std::nullopt;
    }
    return 0;
}
