/*
 * Answers a program's prompts from queues that a test fills through ScriptedPrompter's builders.
 * Every call appends a Shown record to m_shown before taking the next queued reply. Each kind of
 * prompt has its own queue, except that open and save dialogs share m_files and m_fileTypes; these
 * two are always enqueued and dequeued together. An empty queue fails the running test through
 * ADD_FAILURE and returns a neutral reply, so the code under test goes on.
 */
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

bool ScriptedPrompter::allAnswersUsed() const {
    // m_fileTypes is left out because it moves in step with m_files.
    return m_answers.isEmpty() && m_files.isEmpty() && m_choices.isEmpty() && m_inputs.isEmpty();
}

void ScriptedPrompter::clear() {
    // The record is emptied too, so texts() afterwards shows only what came later.
    m_shown.clear();
    m_answers.clear();
    m_files.clear();
    m_fileTypes.clear();
    m_choices.clear();
    m_inputs.clear();
}

void ScriptedPrompter::message(const QString& text, const QString& caption, PromptIcon icon) {
    m_shown.append({Kind::Message, text, caption, icon});
}

Answer ScriptedPrompter::ask(const QString& text, QuestionButtons buttons, Answer defaultButton,
                             const QString& caption) {
    m_shown.append({Kind::Question, text, caption, PromptIcon::Question, buttons, defaultButton});
    // The question was recorded before this check, so even an unscripted one shows in texts(); its
    // reply is Cancel.
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return Answer::Cancel;
    }
    return m_answers.dequeue();
}

QString ScriptedPrompter::openFileName(const QString& caption, const QString& folder,
                                       const QString& filter) {
    // The chosen type is dropped, because the plain dialog returns only the path.
    int type = -1;
    return openTypedFileName(caption, folder, filter, &type);
}

QString ScriptedPrompter::openTypedFileName(const QString& caption, const QString&, const QString&,
                                            int* chosenType) {
    // A file dialog has no text of its own, so the caption fills both fields and lastText()
    // returns it.
    m_shown.append({Kind::OpenFile, caption, caption});
    *chosenType = -1;
    if (m_files.isEmpty()) {
        ADD_FAILURE() << "unexpected open-file dialog: " << caption.toStdString();
        return {};
    }
    // A file scripted with file() comes without a type, as from a dialog that cannot tell.
    *chosenType = m_fileTypes.dequeue();
    return m_files.dequeue();
}

QString ScriptedPrompter::saveFileName(const QString& caption, const QString& folder,
                                       const QString& filter) {
    int type = -1;
    return saveTypedFileName(caption, folder, filter, &type);
}

QString ScriptedPrompter::saveTypedFileName(const QString& caption, const QString&, const QString&,
                                            int* chosenType) {
    m_shown.append({Kind::SaveFile, caption, caption});
    *chosenType = -1;
    if (m_files.isEmpty()) {
        ADD_FAILURE() << "unexpected save-file dialog: " << caption.toStdString();
        return {};
    }
    *chosenType = m_fileTypes.dequeue();
    return m_files.dequeue();
}

int ScriptedPrompter::choose(const QString& caption, const QStringList& items, int current) {
    // The items are joined with newlines into text, so a test recovers the offered list with
    // split('\n').
    Shown shown{Kind::Choice, items.join(u'\n'), caption};
    shown.current = current;
    m_shown.append(shown);
    if (m_choices.isEmpty()) {
        ADD_FAILURE() << "unexpected choice: " << caption.toStdString();
        return -1;
    }
    const int chosen = m_choices.dequeue();
    // kOffered stands for accepting the preselected entry: with current 3, a queued kOffered
    // returns 3. Any other queued value, -1 included, is returned as it is.
    return chosen == kOffered ? current : chosen;
}

bool ScriptedPrompter::inputText(const QString& caption, const QString& label, QString& text) {
    m_shown.append({Kind::Input, label, caption});
    if (m_inputs.isEmpty()) {
        ADD_FAILURE() << "unexpected text input: " << label.toStdString();
        return false;
    }
    const auto entered = m_inputs.dequeue();
    // A queued nullopt is a cancelled input: false comes back and text keeps what the caller put
    // in it.
    if (!entered)
        return false;
    text = *entered;
    return true;
}
