#pragma once

#include <QString>

#include <functional>

// The protocol of an import that stored some records under other codes than their files
// gave: one line per record with its name, the code read and the code stored.
class RecodingProtocol {
public:
    // nameTitle heads the name column ("Наименование показателя").
    explicit RecodingProtocol(const QString& nameTitle) : m_nameTitle(nameTitle) {}

    void add(const QString& name, const QString& oldCode, const QString& newCode);
    void clear() { m_text.clear(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QString& text() const { return m_text; }

    // How a window shows a protocol (caption, text), modally.
    using Shower = std::function<void(const QString& caption, const QString& text)>;

private:
    QString m_nameTitle;
    QString m_text;
};
