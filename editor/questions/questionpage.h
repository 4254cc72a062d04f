#pragma once
// The question page "Kérdések szerkesztése": the question tree of the selected group with
// its popup menu, keys and drag and drop, the question dialog, and the question-tree files.
// Every change is stored at once; when a store fails, its message goes to the general error
// handler and the tree is read again from the database, so the tree never keeps a node that
// the database does not hold.

#include "editor/questions/kerdestreemodel.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace editor {

class KerdesTreeView;
class PageContext;
class QuestionStore;
class TEditKerdesForm;

class QuestionPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 30;

    explicit QuestionPage(PageContext &context, QWidget *parent = nullptr);
    ~QuestionPage() override;

    // The tree as plain data, for every reader that has no business with the widget: rows()
    // gives the nodes in pre-order without the top node.
    QuestionTreeModel &treeModel() const { return *m_model; }
    TreeRows rows() const { return m_model->rows(); }

    // Rebuilds the tree of the selected group from the database (no group: an empty tree).
    void LoadQuestionTree();
    void FullExpand();
    void FullCollapse();
    // Renumbers every node in the database: parent, pre-order position, leaf flag.
    void ReOrderNodes();
    // Stores the node with the question dialog's text, hint and (when changed) picture.
    void ModifyQuestion(KerdesNode &node);
    // The question-tree files.
    void ExportKerdestree();
    void ImportKerdestree();

    KerdesTreeView *KerdesTree = nullptr;
    QMenu *pm_kerdestree = nullptr;
    QAction *jkrds1 = nullptr;           // "Új kérdés"
    QAction *Krdsszerkesztse1 = nullptr; // "Kérdés szerkesztése"
    QAction *Krdstrlse1 = nullptr;       // "Kérdés törlése"
    QToolButton *SpeedButton1 = nullptr; // expand every node
    QToolButton *SpeedButton4 = nullptr; // collapse every node
    QPushButton *Button3 = nullptr;      // "Kérdésfa exportja"
    QPushButton *Button4 = nullptr;      // "Kérdésfa importja"
    QPlainTextEdit *FajlistaMemo = nullptr; // the server's taxon list (web export, PU mode)
    TEditKerdesForm *EditKerdesForm = nullptr;

    static QString deleteQuestion(bool subtree);
    static QString matrixDataQuestion();
    static QString fileOpenError();
    static QString fileWriteError();
    static QString groupMismatchError();

signals:
    // The tree's nodes, texts or shape changed: loaded, added, edited, deleted, moved or
    // imported. A switched export flag shows only as the model's dataChanged.
    void treeChanged();

public slots:
    void jkrds1Click();           // new question: popup, Insert
    void Krdsszerkesztse1Click(); // edit: popup, Enter, Shift with a double-click
    void Krdstrlse1Click();       // delete: popup, Delete
    void KerdesTreeChecking(editor::KerdesNode *node);
    void KerdesTreeDragDrop();    // after a node was moved in the tree
    void Button3Click();
    void Button4Click();

private:
    QuestionStore store() const;
    // Runs a store; when it throws, the tree is read again from the database (and the grid
    // marked out of date when reloadMatrix) before the error goes on to the error handler.
    template <typename Work> void storing(Work &&work, bool reloadMatrix = true);
    void reloadAfterFailure(bool reloadMatrix);
    void showPopup(const QPoint &pos);
    void updatePopup();

    PageContext &m_context;
    QuestionTreeModel *m_model = nullptr;
    QWidget *m_memoPanel = nullptr;
};

} // namespace editor
