/*
 * Dialogs and questions go through an installable Prompter. Until SetAppPrompter() installs one,
 * AppPrompter() returns a silent one that cancels everything. savePath() builds the whole save
 * sequence from the virtual dialogs: the typed dialog, an extension taken from the chosen file
 * type, then one replace question. The last two functions tie SafeFileWriter's read-only decision
 * to a prompter or to a fixed yes or no.
 */
#include "core/Prompter.h"

#include "core/SafeFileWriter.h"

#include <QFileInfo>

namespace {

// The typed dialog variants fall back to these overrides, so they return an empty name as well.
class SilentPrompter : public Prompter {
public:
    void message(const QString&, const QString&, PromptIcon) override {}
    Answer ask(const QString&, QuestionButtons, Answer, const QString&) override {
        return Answer::Cancel;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int choose(const QString&, const QStringList&, int) override { return -1; }
    bool inputText(const QString&, const QString&, QString&) override { return false; }
};

SilentPrompter silentPrompter;
Prompter* installed = nullptr;

// The extension of entry `type` of a "name|*.EXT|…" list; empty for "*.*" or several.
QString suffixOfEntry(const QString& filter, int type) {
    const QStringList parts = filter.split(u'|');
    if (type < 0 || 2 * qsizetype(type) + 1 >= parts.size())
        return {};
    const QString pattern = parts[2 * type + 1].trimmed();
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.contains(u';') ||
        pattern.mid(2).contains(u'*'))
        return {};
    return pattern.mid(2);
}

} // namespace

QString Prompter::savePath(const QString& caption, const QString& filter,
                           const QString& defaultSuffix) {
    int type = -1;
    // The default typed dialog goes through the unconfirmed one, so the replace question below is
    // the only one asked.
    QString path = saveTypedFileName(caption, QString(), filter, &type);
    if (path.isEmpty())
        return {};
    // A name typed without extension takes the one of the file type chosen.
    const QString chosenSuffix = suffixOfEntry(filter, type);
    // The type's extension is preferred to defaultSuffix, which serves when the dialog cannot tell
    // the type (-1) or the entry names no single extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + (chosenSuffix.isEmpty() ? defaultSuffix : chosenSuffix);
    if (QFileInfo::exists(path) &&
        ask(replaceQuestion(QFileInfo(path).fileName()), QuestionButtons::OkCancel, Answer::Cancel,
            confirmationCaption()) != Answer::Ok)
        return {};
    return path;
}

Prompter& AppPrompter() {
    return installed ? *installed : silentPrompter;
}

void SetAppPrompter(Prompter* prompter) {
    installed = prompter;
}

void AskBeforeReplacingReadOnly(Prompter& prompter) {
    // The prompter is captured by reference, so it must outlive the installed answer; Enter
    // answers No.
    SafeFileWriter::setReadOnlyAnswer([&prompter](const QString& path) {
        return prompter.confirm(SafeFileWriter::readOnlyQuestion(path), Answer::No);
    });
}

void ReplaceReadOnly(bool allowed) {
    if (allowed)
        SafeFileWriter::setReadOnlyAnswer([](const QString&) { return true; });
    else
        SafeFileWriter::setReadOnlyAnswer(nullptr);
}
