#pragma once

#include "editor/EditorContext.h"

#include <QList>

#include <memory>

class DirectoryMenu;
class ObjectExpansion;
class ObjectLists;
class TfmAgrView;
class TfmElmView;
class TfmPokView;
class TfmTime;
class TitleReferences;
struct PickClick;
struct PickedEntry;
enum class PickKind;

// The directory pickers: the right click on an identification slot, the directory pop-up
// PopMenu, the transfer into the table and the object lists ("Список").
class PickerCommands : public EditorCommands {
public:
    PickerCommands(EditorContext& ctx, TitleReferences& titleRefs);
    ~PickerCommands();

    void addListMenu(QMenu* ident);
    QMenu* popMenu() const { return m_popMenu; }
    // Rebuilds the directory pop-up from the database: when a click is about to show it,
    // and after a list was made or removed. Nothing reads it before (opening a table
    // over a slow link pays no round trips for a menu it may never show).
    void updateMenu();
    // A right click the tender did not take.
    // False when the click opens no picker.
    bool rightClick(int row, int col);
    void deleteList();

    TfmPokView& fmPokView();
    TfmAgrView& fmAgrView();
    TfmElmView& fmElmView();
    TfmTime& fmTime();

private:
    ObjectLists objectLists();
    bool listsOffered() const;
    void createList();
    void popItemChosen(int index);
    void openIndicatorPicker(const PickClick& click);
    void openPeriodPicker(const PickClick& click);
    void openNodePicker(const PickClick& click, int numAgr, const QString& caption);
    void openObjectsPicker(const PickClick& click);
    // "Развернуть" of the objects directory and laying an object list.
    void expandObjects(const PickClick& click);
    void layObjectList(int kodSpis);
    // The objects picker leaves the options dialog out.
    bool transferPicked(const PickClick& click, PickKind kind, const QList<PickedEntry>& entries,
                        bool offerOptions = true, ObjectExpansion* expansion = nullptr);
    void afterPlacement();

    TitleReferences& m_titleRefs;
    QMenu* m_popMenu = nullptr;
    std::unique_ptr<DirectoryMenu> m_dirMenu;
    // The click the directory pop-up was shown for.
    std::shared_ptr<PickClick> m_popClick;
    std::unique_ptr<TfmPokView> m_fmPokView;
    std::unique_ptr<TfmAgrView> m_fmAgrView;
    std::unique_ptr<TfmElmView> m_fmElmView;
    std::unique_ptr<TfmTime> m_fmTime;
};
