// The editor's "Формат" menu, the formatting tool bar FrmTB and "Операции".
#include "editor/FormatCommands.h"

#include "table/CellOperations.h"
#include "editor/FontDialog.h"
#include "editor/FontSizeBox.h"
#include "table/FormatKinds.h"
#include "book/view/LineFit.h"
#include "core/Prompter.h"
#include "book/view/TBook.h"
#include "editor/TfmFormat.h"
#include "editor/TfmGlobOp.h"
#include "editor/TfmWidth.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include <cmath>

namespace {

// One undo step named after the command, over the sheets of the edit group.
template <typename F> void formatStep(Workbook& book, const QString& text, F f) {
    // Everything f changes becomes one undo entry named text. The update bracket is nested inside
    // the undo step, so it closes before the step does.
    book.undoStack().begin(text);
    book.beginUpdate();
    f();
    book.endUpdate();
    book.undoStack().end();
}

// The size a cell's font is shown with: its own, the sheet's, or 10.
int shownSize(const CellFont& own, const CellFont& def) {
    // A size of zero or less counts as unset. For example, own 0 and sheet 11.5 gives lround(11.5)
    // = 12, and both unset gives 10.
    return int(std::lround(own.size > 0 ? own.size : (def.size > 0 ? def.size : 10)));
}

} // namespace

FormatCommands::FormatCommands(EditorContext& ctx) : EditorCommands(ctx) {}

// The MOperations action is looked up by name rather than created here, so it must already exist
// when the menu is built; it is enabled and connected to operations().
void FormatCommands::addTo(QMenu* form) {
    EditorActions& a = actions();
    form->menuAction()->setObjectName(QStringLiteral("Mform"));
    a.command(form, QStringLiteral("MfCell"), QStringLiteral("Ячейки"), [this] { cellFormat(); });
    QMenu* rows = form->addMenu(QStringLiteral("Строки"));
    a.command(rows, QStringLiteral("MrowH"), QStringLiteral("Высота"), [this] { lineSize(true); });
    a.command(rows, QStringLiteral("MrowHavto"), QStringLiteral("Автоподбор высоты"),
              [this] { autoFit(true); });
    QMenu* cols = form->addMenu(QStringLiteral("Колонки"));
    a.command(cols, QStringLiteral("McolW"), QStringLiteral("Ширина"), [this] { lineSize(false); });
    a.command(cols, QStringLiteral("McolWavto"), QStringLiteral("Автоподбор ширины"),
              [this] { autoFit(false); });
    a.toggle(form, QStringLiteral("mMergeCells"), QStringLiteral("Объединить ячейки"),
             [this](bool on) { merge(on); });
    a.command(form, QStringLiteral("MFont"), QStringLiteral("Шрифт"), [this] { fontDialog(); });
    // The border panel's choices and the fill colour, as on the formatting bar.
    a.command(form, QStringLiteral("MBorder"), QStringLiteral("Границы"), [this] {
        // The panel is found by the object name buildBar gives it, so buildBar must have run
        // before this command fires.
        window()->findChild<QMenu*>(QStringLiteral("PanelBord"))->popup(QCursor::pos());
    });
    a.command(form, QStringLiteral("Mpattern"), QStringLiteral("Цвет заливки"), [this] { fill(); });
    addAlignments(form);
    a.toggle(form, QStringLiteral("MwordW"), QStringLiteral("Перенос"),
             [this](bool on) { wrap(on); });

    QAction* ops = act("MOperations");
    ops->setEnabled(true);
    a.wire(ops, [this] { operations(); });
}

void FormatCommands::addAlignments(QMenu* form) {
    // Horizontal: a second click takes the alignment back to "general".
    QMenu* align = form->addMenu(QStringLiteral("Выравнивание"));
    // With ExclusiveOptional, clicking the checked item unchecks it, so the handler sees isChecked
    // false and writes HAlign::General.
    auto* horizontal = new QActionGroup(window());
    horizontal->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QMenu* vertical = form->addMenu(QStringLiteral("   Вертикально"));
    // The vertical group keeps the default exclusive policy, so once one item is checked a click
    // on it does not uncheck it.
    auto* verticalGroup = new QActionGroup(window());
    auto choice = [this](QMenu* menu, QActionGroup* group, const char* name, const char* caption,
                         std::function<void(QAction*)> run) {
        // Each choice is checkable, joins its group and passes itself to run, so the handler reads
        // the checked state after the group has updated it.
        QAction* a = actions().add(menu, QString::fromLatin1(name), QString::fromUtf8(caption));
        a->setCheckable(true);
        group->addAction(a);
        actions().wire(a, [a, run = std::move(run)] { run(a); });
    };
    for (const auto& [name, caption, h] :
         {std::tuple{"Mleft", "Влево", HAlign::Left}, std::tuple{"Mright", "Вправо", HAlign::Right},
          std::tuple{"Mcenter", "По центру", HAlign::Center}})
        choice(align, horizontal, name, caption, [this, h = h](QAction* a) {
            setSelectionFormat(
                a->text(), [&](CellFormat& f) { f.hAlign = a->isChecked() ? h : HAlign::General; });
        });
    for (const auto& [name, caption, v] : {std::tuple{"imUp", "Вверх", VAlign::Top},
                                           std::tuple{"imCenter", "По центру", VAlign::Center},
                                           std::tuple{"imDown", "Вниз", VAlign::Bottom}})
        choice(vertical, verticalGroup, name, caption, [this, v = v](QAction* a) {
            // "Вверх" or "Вниз" chosen where it is already in force gives way to "По центру".
            const VAlign now =
                book().activeSheet().format(view()->activeRow(), view()->activeCol()).vAlign;
            // The current value comes from the active cell only. Example: the cell is Top and
            // Вверх is clicked, so to becomes Center. По центру always gives Center.
            const VAlign to = v != VAlign::Center && now == v ? VAlign::Center : v;
            setSelectionFormat(a->text(), [&](CellFormat& f) { f.vAlign = to; });
            // When the choice was turned into Center, the tick moves from the clicked item to
            // imCenter so the menu matches what was written.
            if (to != v)
                act("imCenter")->setChecked(true);
        });
}

void FormatCommands::wrap(bool on) {
    // Every sheet takes the wrap of the selected cells.
    const CellRange sel = view()->selection();
    formatStep(book(), act("MwordW")->text(), [&] {
        // Unlike the other commands, this loop runs over every sheet from 1 to sheetCount instead
        // of the edit group, using the active sheet's selection rectangle on each.
        for (int s = 1; s <= book().sheetCount(); ++s)
            book().setFormat(s, sel, [&](CellFormat& f) { f.wordWrap = on; });
    });
    m_ctx.shell.edited();
}

void FormatCommands::operations() {
    // The dialog works on the active sheet and its selection; edited() is called however the
    // dialog was closed.
    CellOperations cellOperations(book(), book().activeSheetIndex(), view()->selection());
    TfmGlobOp dialog(cellOperations, prompter(), window());
    dialog.exec();
    m_ctx.shell.edited();
}

void FormatCommands::setSelectionFormat(const QString& text,
                                        const std::function<void(CellFormat&)>& change) {
    const CellRange sel = view()->selection();
    // One change function is applied, with the active sheet's selection, on every sheet of the
    // edit group inside a single undo step.
    formatStep(book(), text, [&] {
        for (int s : book().editGroup())
            book().setFormat(s, sel, change);
    });
    m_ctx.shell.edited();
}

void FormatCommands::cellFormat() {
    // The dialog starts from the active cell's number format and lock flag; acceptance writes both
    // to the whole selection on every edit-group sheet.
    const CellFormat& current =
        book().activeSheet().format(view()->activeRow(), view()->activeCol());
    TfmFormat dialog(current.numberFormat, current.locked, window());
    if (dialog.exec() != QDialog::Accepted)
        return; // "Отменить" leaves every cell as it was
    const QString format = dialog.formatText();
    const bool locked = dialog.locked();
    setSelectionFormat(QStringLiteral("Формат ячеек"), [&](CellFormat& f) {
        f.numberFormat = format;
        f.locked = locked;
    });
}

void FormatCommands::lineSize(bool height) {
    const CellRange sel = view()->selection();
    const Sheet& sh = book().activeSheet();
    // The starting value is the height of the selection's first row or the width of its first
    // column.
    TfmWidth dialog(height, height ? sh.rowHeight(sel.row1) : sh.colWidth(sel.col1), prompter(),
                    window());
    // A negative units() is treated like a cancel, and nothing changes.
    if (dialog.exec() != QDialog::Accepted || dialog.units() < 0)
        return;
    formatStep(book(), dialog.windowTitle(), [&] {
        for (int s : book().editGroup()) {
            Sheet& target = book().sheet(s);
            if (height)
                for (int r = sel.row1; r <= sel.row2; ++r)
                    target.setRowHeight(r, dialog.units());
            else
                for (int c = sel.col1; c <= sel.col2; ++c)
                    target.setColWidth(c, dialog.units());
        }
    });
    m_ctx.shell.edited();
}

void FormatCommands::digits(bool more) {
    // The target cell is clamped to the first body row and to column 3 or later. Example: active
    // (1, 0) with firstBodyRow 5 becomes (5, 3), and the view's active cell moves there too.
    int row = std::max(view()->activeRow(), model().firstBodyRow());
    int col = std::max(view()->activeCol(), 3);
    if (row != view()->activeRow() || col != view()->activeCol())
        view()->setActiveCell(row, col);
    const Sheet& sh = book().activeSheet();
    const QString shown = sh.formattedText(row, col);
    const QString current = sh.format(row, col).numberFormat;
    // The new format is derived from both the shown text and the stored format. Only this single
    // cell on the active sheet changes, not the selection or the edit group.
    const QString format =
        more ? FormatKinds::moreDigits(shown, current) : FormatKinds::fewerDigits(shown, current);
    formatStep(
        book(),
        more ? QStringLiteral("Увеличить разрядность") : QStringLiteral("Уменьшить разрядность"),
        [&] {
            book().setNumberFormat(book().activeSheetIndex(), CellRange::cell(row, col), format);
        });
    m_ctx.shell.edited();
}

QToolBar* FormatCommands::buildBar() {
    // Widgets and actions get object names that refresh(), the Формат menu and the alignment
    // wiring look up later, so the bar must be built before those run.
    auto* bar = new QToolBar(window());
    bar->setObjectName(QStringLiteral("FrmTB"));
    auto* fontBox = new QComboBox(bar);
    fontBox->setObjectName(QStringLiteral("BoxFont"));
    fontBox->setToolTip(QStringLiteral("Наименование шрифта"));
    fontBox->setEditable(true);
    fontBox->addItems({QStringLiteral("Arial Cyr"), QStringLiteral("Courier New Cyr"),
                       QStringLiteral("Times New Roman Cyr")});
    bar->addWidget(fontBox);
    // textActivated fires for a list pick and for text confirmed in the editable box. The name is
    // trimmed before it is stored, and focus goes back to the sheet.
    QObject::connect(fontBox, &QComboBox::textActivated, window(), [this](const QString& name) {
        setSelectionFormat(QStringLiteral("Шрифт"),
                           [&](CellFormat& f) { f.font.name = name.trimmed(); });
        view()->setFocus();
    });
    // FontSizeBox checks typed sizes itself and emits sizeChosen only for an accepted one.
    auto* sizeBox = new FontSizeBox(prompter(), bar);
    bar->addWidget(sizeBox);
    QObject::connect(sizeBox, &FontSizeBox::sizeChosen, window(), [this](int size) {
        setSelectionFormat(QStringLiteral("Размер шрифта"),
                           [&](CellFormat& f) { f.font.size = size; });
        view()->setFocus();
    });

    const std::tuple<const char*, const char*, const char*> buttons[] = {
        {"Bbld", "Ж", "Полужирный"},
        {"Bital", "К", "Курсив"},
        {"BUdl", "Ч", "Подчеркнутый"},
        {"Bleft", "Влево", "Выравнивание влево"},
        {"Bcnt", "По центру", "Выравнивание по центру"},
        {"Bright", "Вправо", "Выравнивание вправо"},
        {"SBbrd", "Границы", "Границы"},
        {"SBdropdn", "▾", "Границы"},
        {"SBzal", "Заливка", "Цвет заливки"},
        {"SBrazup", "+0", "Увеличить разрядность"},
        {"SBrazdn", "-0", "Уменьшить разрядность"},
    };
    // actions().button creates each action under its name; the act() lookups that follow depend on
    // this loop having run.
    for (const auto& [name, caption, hint] : buttons)
        actions().button(bar, QString::fromLatin1(name), QString::fromUtf8(caption),
                         QString::fromUtf8(hint));
    for (const char* name : {"Bbld", "Bital", "BUdl", "Bleft", "Bcnt", "Bright"})
        act(name)->setCheckable(true);
    // Member pointers let one lambda serve bold, italic and underline. The value written is the
    // button's checked state after the click, and its tooltip names the undo step.
    const std::pair<const char*, bool CellFont::*> fonts[] = {
        {"Bbld", &CellFont::bold}, {"Bital", &CellFont::italic}, {"BUdl", &CellFont::underline}};
    for (const auto& [name, flag] : fonts) {
        QAction* a = act(name);
        actions().wire(a, [this, a, flag = flag] {
            setSelectionFormat(a->toolTip(), [&](CellFormat& f) { f.font.*flag = a->isChecked(); });
        });
    }
    const std::pair<const char*, const char*> aligns[] = {
        {"Bleft", "Mleft"}, {"Bcnt", "Mcenter"}, {"Bright", "Mright"}};
    for (const auto& [button, item] : aligns) {
        QAction* a = act(button);
        QAction* m = act(item);
        // Each bar alignment button drives the matching Формат menu item, so addAlignments must
        // have created Mleft, Mcenter and Mright before the bar is built.
        QObject::connect(a, &QAction::triggered, window(), [a, m] {
            m->setChecked(a->isChecked());
            m->trigger();
            // The tick is set again after trigger, so the menu item ends with the button's state
            // whatever trigger did to it.
            m->setChecked(a->isChecked());
        });
    }
    // The panel is parented to the window under a name, so the MBorder menu command can find it
    // and pop it up.
    auto* panel = new QMenu(window());
    panel->setObjectName(QStringLiteral("PanelBord"));
    const std::pair<const char*, const char*> borders[] = {
        {"SBno", "Без границ"},         {"SBout", "Внешние границы"}, {"SBall", "Все границы"},
        {"SBin", "Внутренние границы"}, {"SBtop", "Верхняя граница"}, {"SBbtm", "Нижняя граница"},
        {"SBlft", "Левая граница"},     {"SBrt", "Правая граница"}};
    for (const auto& [name, caption] : borders) {
        QAction* a = panel->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        // Each panel entry applies its border kind by name; border() remembers the kind so SBbrd
        // can repeat it.
        actions().wire(a, [this, n = QString::fromLatin1(name)] { border(n); });
    }
    actions().wire("SBdropdn", [panel] { panel->popup(QCursor::pos()); });
    actions().wire("SBbrd", [this] { border(m_border); });
    actions().wire("SBzal", [this] { fill(); });
    actions().wire("SBrazup", [this] { digits(true); });
    actions().wire("SBrazdn", [this] { digits(false); });
    return bar;
}

void FormatCommands::addMergeButton(QToolBar* bar) {
    QAction* sbMerge =
        actions().button(bar, QStringLiteral("sbMerge"), QStringLiteral("Объединить ячейки"));
    sbMerge->setCheckable(true);
    actions().wire(sbMerge, [this, sbMerge] { merge(sbMerge->isChecked()); });
}

void FormatCommands::border(const QString& kind) {
    // The kind is stored before it is applied, and SBbrd passes m_border back in.
    // FormatKinds::applyBorder interprets the name on each edit-group sheet.
    m_border = kind;
    const CellRange sel = view()->selection();
    formatStep(book(), QStringLiteral("Границы"), [&] {
        for (int s : book().editGroup())
            FormatKinds::applyBorder(book(), s, sel, m_border);
    });
    m_ctx.shell.edited();
}

void FormatCommands::fill() {
    QColorDialog dialog(Qt::white, window());
    dialog.setObjectName(QStringLiteral("ClrDial"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Alpha is masked off. Pure white counts as no fill and gives pattern 0; any other colour
    // gives pattern 1, with the colour as foreground and white as background.
    const quint32 rgb = dialog.selectedColor().rgb() & 0xFFFFFF;
    setSelectionFormat(QStringLiteral("Цвет заливки"), [&](CellFormat& f) {
        f.pattern = rgb == 0xFFFFFF ? 0 : 1;
        f.patternFg = rgb;
        f.patternBg = 0xFFFFFF;
    });
}

void FormatCommands::fontDialog() {
    const CellFont& own =
        book().activeSheet().format(view()->activeRow(), view()->activeCol()).font;
    const CellFont& def = book().activeSheet().defaultFont();
    // The dialog starts from the cell's own font, falling back to the sheet default for an empty
    // name or an unset size.
    QFont font(own.name.isEmpty() ? def.name : own.name);
    font.setPointSize(shownSize(own, def));
    font.setBold(own.bold);
    font.setItalic(own.italic);
    font.setUnderline(own.underline);
    font.setStrikeOut(own.strikeout);
    FontDialog dialog(font, own.color, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    const quint32 color = dialog.color();
    int size = 0;
    // The box's rule holds here too: a size it would refuse is not applied.
    if (!FormatKinds::fontSizeValid(QString::number(chosen.pointSize()), &size)) {
        prompter().error(FormatKinds::fontSizeMessage());
        return;
    }
    setSelectionFormat(QStringLiteral("Шрифт"), [&](CellFormat& f) {
        f.font.name = chosen.family();
        f.font.size = size;
        f.font.bold = chosen.bold();
        f.font.italic = chosen.italic();
        f.font.underline = chosen.underline();
        f.font.strikeout = chosen.strikeOut();
        f.font.color = color;
        f.font.charset = 204;
    });
    // setSelectionFormat does not update the bar, so the new font is shown in the boxes and
    // buttons only through this call.
    refresh();
}

void FormatCommands::autoFit(bool rows) {
    const CellRange sel = view()->selection();
    // Rows or columns of the selection are fitted on each edit-group sheet, with LineFit doing the
    // measuring.
    formatStep(book(),
               rows ? QStringLiteral("Автоподбор высоты") : QStringLiteral("Автоподбор ширины"),
               [&] {
                   for (int s : book().editGroup()) {
                       if (rows)
                           LineFit::rows(book().sheet(s), sel.row1, sel.row2);
                       else
                           LineFit::columns(book().sheet(s), sel.col1, sel.col2);
                   }
               });
    m_ctx.shell.edited();
}

void FormatCommands::merge(bool on) {
    const CellRange sel = view()->selection();
    // The same range is merged or unmerged on every edit-group sheet. Afterwards refresh re-reads
    // the active cell so both merge toggles match, and focus goes back to the sheet.
    formatStep(book(), QStringLiteral("Объединить ячейки"), [&] {
        for (int s : book().editGroup()) {
            if (on)
                book().sheet(s).addMergedRange(sel);
            else
                book().sheet(s).removeMergedRanges(sel);
        }
    });
    m_ctx.shell.edited();
    refresh();
    view()->setFocus();
}

void FormatCommands::refresh() {
    const Sheet& sh = book().activeSheet();
    const int row = view()->activeRow(), col = view()->activeCol();
    bool merged = false;
    // A cell counts as merged when any merged range contains it. Both mMergeCells and sbMerge show
    // this, so addMergeButton must have created sbMerge before refresh runs.
    for (const CellRange& m : sh.mergedRanges())
        merged = merged || m.contains(row, col);
    act("mMergeCells")->setChecked(merged);
    act("sbMerge")->setChecked(merged);
    // Off instance sheets only the merge ticks follow the cell; the font, alignment and wrap
    // controls keep whatever they last showed.
    if (!model().isInstanceSheet(book().activeSheetIndex()))
        return;
    const CellFormat& f = sh.format(row, col);
    const CellFont& def = sh.defaultFont();
    act("Bbld")->setChecked(f.font.bold);
    act("Bital")->setChecked(f.font.italic);
    act("BUdl")->setChecked(f.font.underline);
    // showSize also resets the size box's remembered text, so Esc in the box returns to the active
    // cell's size.
    window()->findChild<FontSizeBox*>(QStringLiteral("BoxSize"))->showSize(shownSize(f.font, def));
    window()
        ->findChild<QComboBox*>(QStringLiteral("BoxFont"))
        ->setEditText(f.font.name.isEmpty() ? def.name : f.font.name);
    const std::tuple<const char*, const char*, HAlign> hs[] = {{"Bleft", "Mleft", HAlign::Left},
                                                               {"Bcnt", "Mcenter", HAlign::Center},
                                                               {"Bright", "Mright", HAlign::Right}};
    // Each horizontal alignment is ticked on both the bar and the menu; HAlign::General leaves all
    // three unticked.
    for (const auto& [button, item, h] : hs) {
        act(button)->setChecked(f.hAlign == h);
        act(item)->setChecked(f.hAlign == h);
    }
    act("imUp")->setChecked(f.vAlign == VAlign::Top);
    act("imCenter")->setChecked(f.vAlign == VAlign::Center);
    act("imDown")->setChecked(f.vAlign == VAlign::Bottom);
    act("MwordW")->setChecked(f.wordWrap);
}
