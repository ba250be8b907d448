/*
 * Reads and writes the connection settings file: the paths, user names and scrambled passwords of
 * the main and tab databases, in the sections DB, User and Password. Each method loads the whole
 * file through IniFile, changes only its own keys and saves it back, making the folder when
 * needed. The text encoding is decided per file by writtenInUtf8: a file stays Windows-1251 until
 * some path or user cannot be written in it; then every text key is re-encoded to UTF-8 and a
 * byte-order mark is set. Passwords go through ScramblePassword and then EscapeIniBytes, so the
 * scrambled bytes stay on one line.
 */
#include "core/ZemrakConfig.h"

#include "core/CodePages.h"
#include "core/IniFile.h"
#include "core/Scramble.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The per-user settings folder does not exist before the first save.
bool saveMakingFolder(const IniFile& ini, const QString& path, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ini.save(path, error);
}

const QString kSectionDb = QStringLiteral("DB");
const QString kSectionUser = QStringLiteral("User");
const QString kSectionPassword = QStringLiteral("Password");

QString suffix(DatabaseTag tag) {
    return tag == DatabaseTag::Tab ? QStringLiteral("Tab") : QStringLiteral("Main");
}

// The four text keys whose encoding follows the file's. Passwords are not among them, because they
// are stored as escaped scrambled bytes rather than as text.
const QString kTextKeys[][2] = {{kSectionDb, QStringLiteral("DBMain")},
                                {kSectionDb, QStringLiteral("DBTab")},
                                {kSectionUser, QStringLiteral("UserMain")},
                                {kSectionUser, QStringLiteral("UserTab")}};

bool validUtf8(const QByteArray& bytes) {
    // Stateless, so a sequence cut off at the end of the bytes counts as an error instead of
    // waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // it decodes only when converted
    Q_UNUSED(decoded);
    return !utf8.hasError();
}

// How the paths and user names of a file were written: a byte-order mark says
// UTF-8; without one, UTF-8 only when every text with 8-bit bytes is valid UTF-8
// (the program's own files are Windows-1251 unless a text needed more).
bool writtenInUtf8(const IniFile& ini) {
    if (ini.hasBom())
        return true;
    // Stays false when no text has 8-bit bytes. Pure ASCII reads the same either way, so such a
    // file counts as not UTF-8, and a later save keeps Windows-1251 for as long as the texts fit.
    bool eightBit = false;
    for (const auto& key : kTextKeys) {
        const QByteArray v = ini.value(key[0], key[1]);
        if (std::any_of(v.begin(), v.end(), [](char c) { return uchar(c) >= 0x80; })) {
            eightBit = true;
            // One invalid value is enough: e.g. a path byte 0xC0 followed by an ASCII letter is
            // not UTF-8, so the whole file is read as Windows-1251.
            if (!validUtf8(v))
                return false;
        }
    }
    return eightBit;
}

QString readPassword(const IniFile& ini, const QString& key) {
    // Only a missing key gives the default password; a key that is present, even an empty one, is
    // unescaped and unscrambled.
    if (!ini.contains(kSectionPassword, key))
        return kDefaultPassword;
    return UnscramblePassword(UnescapeIniBytes(ini.value(kSectionPassword, key)));
}

} // namespace

// Reuses an existing file whose name differs only in case, so no second file appears beside it;
// when there is none, the canonical name in that folder is returned.
QString ZemrakConfig::pathIn(const QString& folder) {
    const QDir dir(folder);
    const auto entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(fileName());
}

ConnectionSettings ZemrakConfig::read() const {
    IniFile ini;
    // The result of load is not consulted: with no file, every key is absent and the defaults
    // below apply.
    ini.load(m_path);
    const bool utf8 = writtenInUtf8(ini);
    auto text = [&](const QString& section, const QString& key) {
        // Decoded with the file-wide choice and then trimmed; in a UTF-8 file, a value that is not
        // valid UTF-8 still reads as Windows-1251 through DecodeIniText.
        return DecodeIniText(ini.value(section, key), utf8).trimmed();
    };
    ConnectionSettings s;
    s.mainPath = text(kSectionDb, QStringLiteral("DBMain"));
    s.tabPath = text(kSectionDb, QStringLiteral("DBTab"));
    // A user key that is present but empty stays empty; only an absent key falls back to the
    // default user.
    s.mainUser = ini.contains(kSectionUser, QStringLiteral("UserMain"))
                     ? text(kSectionUser, QStringLiteral("UserMain"))
                     : kDefaultUser;
    s.tabUser = ini.contains(kSectionUser, QStringLiteral("UserTab"))
                    ? text(kSectionUser, QStringLiteral("UserTab"))
                    : kDefaultUser;
    s.mainPassword = readPassword(ini, QStringLiteral("PasswordMAIN"));
    s.tabPassword = readPassword(ini, QStringLiteral("PasswordTAB"));
    return s;
}

bool ZemrakConfig::save(DatabaseTag tag, const QString& path, const QString& user,
                        const QString& password, QString* error) const {
    return save(QList<Connection>{{tag, path, user, password}}, error);
}

bool ZemrakConfig::save(const QList<Connection>& connections, QString* error) const {
    // A password is kept as Windows-1251 bytes; anything else would come back changed.
    for (const Connection& c : connections)
        if (!CanStorePassword(c.password)) {
            if (error)
                *error = QStringLiteral("Пароль содержит знаки, которые нельзя сохранить в файле "
                                        "\"%1\"")
                             .arg(QDir::toNativeSeparators(m_path));
            return false;
        }
    // Loaded only after every password has passed, so a refused password leaves the file as it
    // was.
    IniFile ini;
    ini.load(m_path);
    bool utf8 = writtenInUtf8(ini);
    // If any connection's path or user cannot be held in Windows-1251, the whole file switches to
    // UTF-8.
    bool fitsWin1251 = true;
    for (const Connection& c : connections)
        fitsWin1251 = fitsWin1251 && CanEncode(CodePage::Win1251, c.path) &&
                      CanEncode(CodePage::Win1251, c.user);
    // Existing values are decoded as Windows-1251 (false), since the file was judged not UTF-8,
    // and stored again as UTF-8 bytes, so older entries match the mark set below.
    if (!utf8 && !fitsWin1251) {
        // The file becomes UTF-8 as a whole, marked so, rather than mixing encodings.
        for (const auto& key : kTextKeys)
            if (ini.contains(key[0], key[1]))
                ini.setValue(key[0], key[1],
                             DecodeIniText(ini.value(key[0], key[1]), false).toUtf8());
        utf8 = true;
    }
    // A file already judged UTF-8 by its content gets the mark too, so the next read no longer
    // depends on its bytes.
    if (utf8)
        ini.setBom(true);
    for (const Connection& c : connections) {
        // Key names are built from the tag: e.g. DatabaseTag::Tab gives DBTab and UserTab.
        const QString sfx = suffix(c.tag);
        ini.setValue(kSectionDb, QStringLiteral("DB") + sfx, EncodeIniText(c.path, utf8));
        ini.setValue(kSectionUser, QStringLiteral("User") + sfx, EncodeIniText(c.user, utf8));
        ini.setValue(kSectionPassword, QStringLiteral("Password") + sfx,
                     EscapeIniBytes(ScramblePassword(c.password)));
    }
    return saveMakingFolder(ini, m_path, error);
}

bool ZemrakConfig::rewritePasswords(const std::optional<QString>& mainPassword,
                                    const std::optional<QString>& tabPassword,
                                    QString* error) const {
    IniFile ini;
    ini.load(m_path);
    auto stored = [](const std::optional<QString>& p) {
        // An absent password becomes an empty value rather than a removed key, so read later finds
        // the key present.
        return p ? EscapeIniBytes(ScramblePassword(*p)) : QByteArray();
    };
    ini.setValue(kSectionPassword, QStringLiteral("PasswordMAIN"), stored(mainPassword));
    ini.setValue(kSectionPassword, QStringLiteral("PasswordTAB"), stored(tabPassword));
    return saveMakingFolder(ini, m_path, error);
}

QByteArray EscapeIniBytes(const QByteArray& raw) {
    QByteArray out;
    // Leaves room for a few escapes; each escaped byte takes two bytes in the output.
    out.reserve(raw.size() + 8);
    for (char c : raw) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray UnescapeIniBytes(const QByteArray& stored) {
    QByteArray out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        // Zero past the end of the data, so a trailing lone backslash is copied as it is.
        const char next = i + 1 < stored.size() ? stored[i + 1] : 0;
        // A backslash that starts no known escape stays as it is, as older files wrote it.
        if (c == '\\' && (next == '\\' || next == 'r' || next == 'n' || next == '0')) {
            // E.g. the stored bytes backslash and 'n' become one LF byte, while backslash and 'x'
            // stay two bytes.
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : next == '0' ? '\0' : '\\';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString DecodeIniText(const QByteArray& bytes, bool utf8File) {
    // Even in a UTF-8 file, a value that is not valid UTF-8 falls back to Windows-1251, so a value
    // written before the switch still reads correctly.
    if (utf8File && validUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeText(CodePage::Win1251, bytes);
}

QByteArray EncodeIniText(const QString& text, bool utf8File) {
    // For a Windows-1251 file, save has already checked with CanEncode that every path and user
    // fits.
    return utf8File ? text.toUtf8() : EncodeText(CodePage::Win1251, text);
}

bool CanStorePassword(const QString& password) {
    return CanEncode(CodePage::Win1251, password);
}
