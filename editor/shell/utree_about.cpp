/*
 * Builds the about dialog of the key being edited. The group fields that AboutFields supplies go
 * into a grid together with a fixed-height description box, and a sunken bottom panel holds the
 * credit line, the program version and a default close button that accepts the dialog. Callers
 * then load a group's values into the fields through FillFromGroup.
 */
#include "editor/shell/utree_about.h"

#include "common/version.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("A határozóról"));

    auto *fields = new QGridLayout;
    // Text can still be selected with the mouse; the keyboard starts on the close button.
    addAboutFields(this, fields, true);
    // m_desc is created by addAboutFields, so it can only be sized and placed after that call.
    m_desc->setFixedHeight(120);
    fields->addWidget(new QLabel(QStringLiteral("Leírás"), this), 4, 0, 1, 2);
    fields->addWidget(m_desc, 5, 0, 1, 2);
    fields->setColumnMinimumWidth(1, 300);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    bottom->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lbl_credit = new QLabel(QStringLiteral("ZEPRA – sokszempontú határozókulcsok készítése"), bottom);
    lbl_credit->setObjectName(QStringLiteral("lbl_credit"));
    lbl_version = new QLabel(QStringLiteral("Verzió: ") + programVersion(), bottom);
    lbl_version->setObjectName(QStringLiteral("lbl_version"));
    btn_close = new QPushButton(QStringLiteral("Bezár"), bottom);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    // As the default button, it closes the dialog through accept when Enter is pressed anywhere in
    // the box.
    btn_close->setDefault(true);
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottomLayout = new QGridLayout(bottom);
    bottomLayout->addWidget(lbl_credit, 0, 0);
    bottomLayout->addWidget(lbl_version, 1, 0);
    bottomLayout->addWidget(btn_close, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(bottom);
    // A fixed dialog border: the box takes the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::FillFromGroup(const QString &name, const QString &lat, const QString &creator, const QString &verzio,
                              const QString &desc)
{
    e_name->setText(name);
    e_lat->setText(lat);
    e_creator->setText(creator);
    e_verzio->setText(verzio);
    m_desc->setPlainText(desc);
    // setText leaves the cursor at the end of the text, so a long name would show only its tail;
    // moving the cursor back to 0 shows the beginning.
    e_name->setCursorPosition(0);
    e_lat->setCursorPosition(0);
}

} // namespace editor
