// The guide's pictures show the windows as they are: they were taken (zemrak-shots)
// after the last change to the sources of each window.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace {

// The time of the last commit touching any of the paths; 0 when git cannot tell.
qint64 LastCommit(const QStringList& paths) {
    QProcess git;
    git.setWorkingDirectory(QStringLiteral(ZEMRAK_SOURCE_DIR));
    git.start(QStringLiteral("git"),
              QStringList{QStringLiteral("log"), QStringLiteral("-1"),
                          QStringLiteral("--format=%ct"), QStringLiteral("--")} +
                  paths);
    if (!git.waitForFinished(30000) || git.exitStatus() != QProcess::NormalExit ||
        git.exitCode() != 0)
        return 0;
    return git.readAllStandardOutput().trimmed().toLongLong();
}

TEST(Screenshots, EachIsNewerThanTheSourcesOfItsWindow) {
    if (LastCommit({QStringLiteral("doc/help")}) == 0)
        GTEST_SKIP() << "not a git checkout";
    const QString shots = QStringLiteral("tools/zemrak-shots");
    // The editor's menus and tool bars are built by its command groups.
    const QStringList editor{QStringLiteral("src/editor/TfmKisTabl*"),
                             QStringLiteral("src/editor/*Commands*"),
                             QStringLiteral("src/editor/EditorActions*"), shots};
    const QList<std::pair<QString, QStringList>> windows{
        {QStringLiteral("collections.png"),
         {QStringLiteral("src/catalogue/TfmKisMain0*"), QStringLiteral("src/catalogue/*Menu*"),
          shots}},
        {QStringLiteral("editor.png"), editor},
        {QStringLiteral("side.png"), editor},
        {QStringLiteral("header.png"), editor},
        {QStringLiteral("periods.png"), {QStringLiteral("src/directories/TfmPeriod*"), shots}},
        {QStringLiteral("help.png"), {QStringLiteral("src/help/HelpViewer*"), shots}},
    };
    for (const auto& [picture, sources] : windows) {
        QStringList patterns;
        for (const QString& s : sources)
            patterns << QStringLiteral(":(glob)") + s + (s.endsWith(u'*') ? QString() : "/**");
        // zemrak-shots rewrites taken.txt on every run: a picture that came out the same
        // leaves no trace of its own.
        const qint64 taken = LastCommit({QStringLiteral("doc/help/img/taken.txt")});
        const qint64 changed = LastCommit(patterns);
        ASSERT_GT(changed, 0) << picture.toStdString();
        EXPECT_GE(taken, changed) << "doc/help/img/" << picture.toStdString()
                                  << " is older than its window: run zemrak-shots doc/help/img";
    }
}

} // namespace
