// The Duplicate Object dialog: the DDL of a table, view, stored code or trigger with its name
// replaced by NAME_NEW, editable, run on the database; a table may instead be copied with its
// rows.
#pragma once

#include "objects/extract/core/extraction.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QsciScintilla;
class QsciLexerSQL;
class TOrabase;
class TOutputLog;

class TDuplicateObject : public QDialog {
    Q_OBJECT
public:
    // The DDL text is the object's as DuplicateSourceText gives it; the name box then gets
    // NAME "_NEW", which substitutes it once.
    TDuplicateObject(TOrabase* database, const orv::extract::TExtractObject& object,
                     const QString& ddl, QWidget* parent = nullptr);

    QString currentName() const { return currentName_; }
    QString text() const;

    QLineEdit* ledDupObjName;
    QsciScintilla* reDuplexSQL;
    TOutputLog* reErrors;
    QCheckBox* cbWithData;
    QPushButton* btRun;
    QPushButton* btCancel;

    void ledDupObjNameChange(const QString& name);
    void cbWithDataClick(bool checked);
    void btRunClick();

private:
    TOrabase* database_;
    orv::extract::TExtractObject object_;
    QString currentName_;
    QString keptText_;
    bool kept_ = false;
    QsciLexerSQL* lexer_;
};
