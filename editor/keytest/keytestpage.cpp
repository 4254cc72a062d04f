/*
 * Puts an identification screen on the page, giving it taxon photos loaded on demand for the
 * current group, and builds a test key for it from the question tree model, the taxon table and
 * the matrix grid. LoadKeyForTest reads questionTree and matrix when called; either may still be
 * null, and then the group name and an empty grid stand in.
 */
#include "editor/keytest/keytestpage.h"

#include "common/gui/helpviewer.h"
#include "db/utree_dm.h"
#include "editor/keytest/testkeyinput.h"
#include "editor/matrix/matrixmodel.h"
#include "editor/questions/kerdestreemodel.h"
#include "editor/shell/pagecontext.h"
#include "identify/photos.h"
#include "identify/screen/identifyscreen.h"

#include <QVBoxLayout>

namespace editor {

KeyTestPage::KeyTestPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabSheet3"));
    help::setHelpContext(this, kHelpContext);

    // Zero margins and one layout slot, so the screen fills the whole page.
    Screen = new identify::IdentifyScreen(identify::IdentifyScreen::Arrangement::Editor, this);
    Screen->setObjectName(QStringLiteral("IdentifyScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Screen);

    connect(Screen, &identify::IdentifyScreen::aboutRequested, this, &KeyTestPage::aboutRequested);

    // Photos of the clicked taxon within the group; an unreadable photo is reported and
    // the details show none.
    Screen->setPhotoSource([this](int taxonId) -> std::vector<QByteArray> {
        try {
            return identify::loadTaxonPhotos(m_context.dm().tmpquery, static_cast<int>(m_context.groupId()), taxonId);
        } catch (const std::exception &e) {
            m_context.dialogs().error(QString::fromUtf8(e.what()));
            return {};
        }
    });
}

QString KeyTestPage::brokenPicturesMessage(const std::vector<identify::BrokenPicture> &broken)
{
    QString text = QStringLiteral("Az alábbi képek nem olvashatók, a tesztben üres kép áll a helyükön:");
    // One line per picture after the heading, labelled as a question hint or a taxon, e.g. "\nfaj:
    // " followed by the taxon's name.
    for (const identify::BrokenPicture &b : broken)
        text += (b.kind == identify::BrokenPicture::Kind::HintPicture ? QStringLiteral("\nkérdés: ")
                                                                       : QStringLiteral("\nfaj: ")) +
                b.name;
    return text;
}

void KeyTestPage::LoadKeyForTest()
{
    TDM &dm = m_context.dm();
    // Without a tree model or a top node, the group name becomes the top text and the tree has no
    // rows.
    const KerdesNode *top = questionTree ? questionTree->top() : nullptr;
    const std::vector<identify::TestTreeNode> tree =
        testTree(top ? top->data.NodeText : m_context.groupName(), top ? questionTree->rows() : TreeRows());
    const std::vector<identify::TestTaxon> taxa = testTaxa(dm.t_ro_taxon);
    // With no matrix model, the test values come from this empty grid.
    const MatrixGrid noGrid;
    const GridTestValues values(matrix ? matrix->grid() : noGrid, taxa);
    identify::Key key;
    std::vector<identify::BrokenPicture> broken;
    try {
        broken = identify::buildTestKey(key, tree, taxa, values, dm.tmpquery, dm.tmpquery2,
                                        static_cast<int>(m_context.groupId()));
    } catch (...) {
        // Never the previous key under the new one's name.
        Screen->clearKey();
        throw;
    }
    // The broken pictures are reported only after the new key is shown, so the message never stops
    // the key from showing.
    Screen->setKey(std::move(key));
    if (!broken.empty())
        m_context.dialogs().error(brokenPicturesMessage(broken));
}

} // namespace editor
