/*
 * Rewrites the start of statement texts read from the dictionary. Each function matches one
 * anchored, case-insensitive pattern and replaces the object names it finds with the qualified
 * names given. Text it does not match comes back unchanged.
 */
#include "ddltext.h"

#include <QRegularExpression>

namespace orv::dump {

namespace {

// One name, quoted or not, optionally with its owner.
const QString kName = QStringLiteral(
    R"((?:"[^"]+"|[A-Za-z_][A-Za-z0-9_$#]*)(?:\s*\.\s*(?:"[^"]+"|[A-Za-z_][A-Za-z0-9_$#]*))?)");

} // namespace

QString QualifyCodeHead(const QString& source, const QString& qualified) {
    static const QRegularExpression head(
        QStringLiteral(
            R"(^(\s*(?:PROCEDURE|FUNCTION|PACKAGE\s+BODY|PACKAGE|TYPE\s+BODY|TYPE)\s+))") +
            kName,
        QRegularExpression::CaseInsensitiveOption);
    // captured(1) keeps the leading blanks and the keyword as written, and only the name is
    // swapped. For example, "procedure p_x is" with "A"."P_X" becomes "procedure "A"."P_X" is".
    const QRegularExpressionMatch m = head.match(source);
    if (!m.hasMatch()) return source;
    return m.captured(1) + qualified + source.mid(m.capturedEnd());
}

QString QualifyTriggerHead(const QString& description, const QString& qualifiedTrigger,
                           const QString& qualifiedTable) {
    static const QRegularExpression head(
        QStringLiteral(R"(^(\s*))") + kName + QStringLiteral(R"((\s.*?\sON\s+))") + kName,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // captured(2) is the shortest run from the trigger name to ON. So in "trg before insert on
    // emp", only "trg" and "emp" are replaced.
    const QRegularExpressionMatch m = head.match(description);
    if (!m.hasMatch()) return description;
    return m.captured(1) + qualifiedTrigger + m.captured(2) + qualifiedTable +
           description.mid(m.capturedEnd());
}

QString WithoutSystemName(const QString& clause) {
    // Only a leading CONSTRAINT "SYS_C<digits>" and the blanks after it are removed. Other
    // constraint names stay.
    static const QRegularExpression systemName(QStringLiteral(R"(^\s*CONSTRAINT\s+"SYS_C\d+"\s*)"));
    return QString(clause).remove(systemName);
}

} // namespace orv::dump
