#pragma once

#include <QString>

#include <optional>
#include <variant>

// What a registry routine of SettingsPaths answers: none, a text or a 32-bit signed number.
// Reading routines answer a text or a number, or the text "Error" when the read failed;
// the others always answer none.
class RegResult {
public:
    RegResult() = default;
    explicit RegResult(const QString &text) : m_value(text) {}
    explicit RegResult(qint32 number) : m_value(number) {}

    // The text "Error" with which a failed read answers.
    static RegResult error() { return RegResult(QStringLiteral("Error")); }

    bool isNone() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isNumber() const { return std::holds_alternative<qint32>(m_value); }

    // None reads as "", a number as its decimal text.
    QString toText() const;

    // None reads as 0; a text reads as the decimal integer it holds (blanks around it
    // allowed), and gives no number when it holds anything else, "Error" included.
    std::optional<qint32> toNumber() const;

    bool operator==(const RegResult &) const = default;

private:
    std::variant<std::monostate, QString, qint32> m_value;
};
