/*
 * Holds an object's DDL in an editor and renames it as the name box changes. currentName_ holds
 * the name now written in the text, so each edit replaces the previous name and not the original
 * one. Checking With data swaps the editor to a statement that copies the rows, keeping the DDL in
 * keptText_ so unchecking can restore it. Run hands the editor text to RunDuplicate and closes the
 * dialog only when that succeeds.
 */
#include "objects/extract/duplicateobject.h"

#include "core/outputlog.h"
#include "editor/textframes.h"
#include "objects/extract/core/duplicate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

using orv::extract::TExtractKind;

TDuplicateObject::TDuplicateObject(TOrabase* database, const orv::extract::TExtractObject& object,
                                   const QString& ddl, QWidget* parent)
    : QDialog(parent), database_(database), object_(object), currentName_(object.name) {
    setObjectName(QStringLiteral("TDuplicateObject"));
    setWindowTitle(QStringLiteral("Duplicate Object"));
    setModal(true);

    ledDupObjName = new QLineEdit(this);
    ledDupObjName->setObjectName(QStringLiteral("ledDupObjName"));
    reDuplexSQL = new QsciScintilla(this);
    reDuplexSQL->setObjectName(QStringLiteral("reDuplexSQL"));
    lexer_ = new QsciLexerSQL(reDuplexSQL);
    reDuplexSQL->setLexer(lexer_);
    ApplyEditorFont(reDuplexSQL, lexer_);
    reDuplexSQL->setUtf8(true);
    reDuplexSQL->setText(ddl);
    reErrors = new TOutputLog(this);
    reErrors->setObjectName(QStringLiteral("reErrors"));
    reErrors->setMaximumHeight(90);
    cbWithData = new QCheckBox(QStringLiteral("With data"), this);
    cbWithData->setObjectName(QStringLiteral("cbWithData"));
    // Only tables can be copied with their rows, so the box stays hidden for every other kind.
    cbWithData->setVisible(object.kind == TExtractKind::Table);
    btRun = new QPushButton(QStringLiteral("Dulicate"), this);
    btRun->setObjectName(QStringLiteral("btRun"));
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("New object name   "), this));
    nameRow->addWidget(ledDupObjName, 1);
    nameRow->addWidget(cbWithData);
    auto* group = new QGroupBox(QStringLiteral("Object definition"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(reDuplexSQL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btRun);
    buttons->addWidget(btCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(nameRow);
    main->addWidget(group, 1);
    main->addWidget(reErrors);
    main->addLayout(buttons);
    resize(640, 480);

    connect(ledDupObjName, &QLineEdit::textChanged, this, &TDuplicateObject::ledDupObjNameChange);
    connect(cbWithData, &QCheckBox::toggled, this, &TDuplicateObject::cbWithDataClick);
    connect(btRun, &QPushButton::clicked, this, &TDuplicateObject::btRunClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // This is set last, after the connections exist, so textChanged fires and substitutes the name
    // once. currentName_ still holds the original name at that point, so the original name is what
    // gets replaced.
    ledDupObjName->setText(object.name + QStringLiteral("_NEW"));
}

QString TDuplicateObject::text() const {
    return reDuplexSQL->text();
}

void TDuplicateObject::ledDupObjNameChange(const QString& name) {
    // The new name replaces the name written last. The name is stored trimmed, so surrounding
    // blanks are not carried into the next substitution.
    reDuplexSQL->setText(orv::extract::SubstituteName(reDuplexSQL->text(), currentName_, name));
    currentName_ = name.trimmed();
}

void TDuplicateObject::cbWithDataClick(bool checked) {
    if (checked) {
        // keptText_ is saved only on the first check. Later checks keep that first copy, so the
        // data statement never overwrites the saved DDL.
        if (!kept_) {
            keptText_ = reDuplexSQL->text();
            kept_ = true;
        }
        reDuplexSQL->setText(orv::extract::WithDataStatement(object_.owner, object_.name));
    } else if (kept_) {
        reDuplexSQL->setText(keptText_);
    }
}

void TDuplicateObject::btRunClick() {
    reErrors->write(QString(), clBlack);
    // On failure the dialog stays open with its messages in reErrors, so the text can be edited
    // and run again.
    if (orv::extract::RunDuplicate(database_, object_.kind, reDuplexSQL->text(), reErrors))
        accept();
}
