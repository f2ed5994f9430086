// The trigger texts without a database: DDL from a dictionary record, the create wizard's
// statement, the recompile statement and the event and column clauses.
#include "objects/triggers/triggertext.h"

#include <QTest>

namespace {
// Builds a found, enabled trigger record whose TriggerType holds both timing and level, so the
// tests can see TriggerDDLLines split it into a timing line and a separate FOR EACH ROW line.
TOTrigger empTrigger() {
    TOTrigger t;
    t.Owner = "APP";
    t.TriggerName = "EMP_BIU";
    t.TriggerType = "BEFORE EACH ROW";
    t.TriggeringEvent = "INSERT OR UPDATE";
    t.TableOwner = "APP";
    t.BaseObjectType = "TABLE";
    t.TableName = "EMP";
    t.ReferencingNames = "REFERENCING NEW AS NEW OLD AS OLD";
    t.State = "ENABLED";
    t.Status = "VALID";
    t.Found = true;
    return t;
}
} // namespace

class TstTriggerText : public QObject {
    Q_OBJECT
private slots:
    void ddl();
    void ddlKinds();
    void eventsAndColumns();
    void createStatement();
    void replaceStatement();
};

void TstTriggerText::ddl() {
    // The events line joins the timing part of TriggerType ('BEFORE' out of 'BEFORE EACH ROW')
    // with TriggeringEvent; REFERENCING comes before FOR EACH ROW; the body string is split at its
    // newlines into the last lines.
    QCOMPARE(
        TriggerDDLLines(empTrigger(), {"BEGIN\n  :new.x := 1;\nEND;"}),
        (QStringList{"CREATE OR REPLACE TRIGGER \"APP\".\"EMP_BIU\"", "BEFORE INSERT OR UPDATE",
                     "ON \"APP\".\"EMP\"", "REFERENCING NEW AS NEW OLD AS OLD", "FOR EACH ROW",
                     "BEGIN", "  :new.x := 1;", "END;"}));
    // A default record has Found false, and then no lines come back at all, whatever the body.
    TOTrigger missing;
    QVERIFY(TriggerDDLLines(missing, {"BEGIN null; END;"}).isEmpty());
}

void TstTriggerText::ddlKinds() {
    TOTrigger view = empTrigger();
    view.TriggerType = "INSTEAD OF";
    view.TriggeringEvent = "INSERT";
    view.BaseObjectType = "VIEW";
    view.TableName = "EMP_V";
    view.WhenClause = "new.x > 0";
    const QStringList v = TriggerDDLLines(view, {"BEGIN null; END;"});
    QCOMPARE(v.mid(1, 4), (QStringList{"INSTEAD OF INSERT", "ON \"APP\".\"EMP_V\"",
                                       "REFERENCING NEW AS NEW OLD AS OLD", "WHEN (new.x > 0)"}));

    TOTrigger statement = empTrigger();
    statement.TriggerType = "AFTER STATEMENT";
    // A statement-level type gives no FOR EACH ROW line, while the timing line still reads AFTER
    // plus the events.
    QVERIFY(!TriggerDDLLines(statement, {}).contains("FOR EACH ROW"));
    QCOMPARE(TriggerDDLLines(statement, {}).at(1), QStringLiteral("AFTER INSERT OR UPDATE"));

    // An event trigger on the database: the event keeps its trailing space, the padded object type
    // is trimmed to 'ON DATABASE', and the referencing line comes out empty although
    // ReferencingNames is still set.
    TOTrigger logon = empTrigger();
    logon.TriggerType = "AFTER EVENT";
    logon.TriggeringEvent = "LOGON ";
    logon.BaseObjectType = "DATABASE   ";
    logon.TableName.clear();
    QCOMPARE(TriggerDDLLines(logon, {"CALL audit_logon"}),
             (QStringList{"CREATE OR REPLACE TRIGGER \"APP\".\"EMP_BIU\"", "AFTER LOGON ",
                          "ON DATABASE", "", "CALL audit_logon"}));

    // A bare name followed by a newline is shown as a CALL; a begin block comes back unchanged.
    QCOMPARE(ShownTriggerBody("audit_logon\n"), QStringLiteral("CALL audit_logon\n"));
    QCOMPARE(ShownTriggerBody("begin null; end;"), QStringLiteral("begin null; end;"));
}

void TstTriggerText::eventsAndColumns() {
    // Events are joined with ' OR ' and padded with one space at each end, the order being the one
    // shown whatever the flag order.
    QCOMPARE(TriggerEventsText(teInsert | teUpdate), QStringLiteral(" INSERT OR UPDATE "));
    QCOMPARE(TriggerEventsText(teLogOn), QStringLiteral(" LOGON "));
    QCOMPARE(TriggerEventsText(teDelete | teServerError | teShutDown),
             QStringLiteral(" DELETE OR SERVERERROR OR SHUTDOWN "));
    // Columns are joined by commas without spaces after 'OF '; no columns gives a null string
    // rather than a lone 'OF '.
    QCOMPARE(UpdateColumnsClause({"A", "C"}), QStringLiteral("OF A,C"));
    QCOMPARE(UpdateColumnsClause({}), QString());
}

void TstTriggerText::createStatement() {
    // A row-level update trigger with a column clause and a WHEN; the body mixes CRLF and a lone
    // CR, and both come out as LF.
    TTriggerSpec s;
    s.owner = "APP";
    s.name = "EMP_BU";
    s.timing = "BEFORE";
    s.events = teUpdate;
    s.columnClause = "OF SAL";
    s.parentOwner = "APP";
    s.parentName = "EMP";
    s.rowLevel = true;
    s.whenText = "new.sal > 0";
    s.body = "BEGIN\r\n  null;\rEND;";
    // The padded events text and the pieces around WHEN account for the doubled spaces in the
    // expected statement.
    QCOMPARE(
        CreateTriggerStatement(s),
        QStringLiteral("CREATE OR REPLACE TRIGGER \"APP\".\"EMP_BU\" BEFORE  UPDATE  OF SAL  ON "
                       "\"APP\".\"EMP\" FOR EACH ROW  WHEN (new.sal > 0)  BEGIN\n  null;\nEND;"));
    // A database parent turns the ON part into ON DATABASE; rowLevel stays false, so no FOR EACH
    // ROW appears, and no WHEN either.
    TTriggerSpec db;
    db.owner = "APP";
    db.name = "ON_LOGON";
    db.timing = "AFTER";
    db.events = teLogOn;
    db.parent = TTriggerParent::Database;
    db.body = "BEGIN null; END;";
    QCOMPARE(CreateTriggerStatement(db),
             QStringLiteral("CREATE OR REPLACE TRIGGER \"APP\".\"ON_LOGON\" AFTER  LOGON  ON "
                            "DATABASE BEGIN null; END;"));
}

// The when text becomes ' WHEN (new.x > 0)' plus a newline right after the description's own
// newline, and each body line loses its trailing blanks ('  null;  ' becomes '  null;') before the
// lines are joined with newlines.
void TstTriggerText::replaceStatement() {
    // The description as written lacks the owner: it is put in, so a DBA's recompile stays in
    // the trigger's schema.
    QCOMPARE(ReplaceTriggerStatement("APP", "EMP_BIU",
                                     "emp_biu before insert on emp for each row\n", "new.x > 0",
                                     {"BEGIN", "  null;  ", "END;"}),
             QStringLiteral("CREATE OR REPLACE TRIGGER APP.emp_biu before insert on emp for each "
                            "row\n WHEN (new.x > 0)\nBEGIN\n  null;\nEND;"));
    // A description already qualified with the quoted owner is kept as written, and an empty when
    // text adds no WHEN line.
    QCOMPARE(
        ReplaceTriggerStatement("APP", "T", "\"APP\".\"T\" after delete on t\n", "",
                                {"begin null; end;"}),
        QStringLiteral("CREATE OR REPLACE TRIGGER \"APP\".\"T\" after delete on t\nbegin null; "
                       "end;"));
    // The last argument true gives disable; the statement words are lower case while the names
    // stay quoted.
    QCOMPARE(AlterTriggerStatement("APP", "T", QString(), true),
             QStringLiteral("alter trigger \"APP\".\"T\" disable"));
    QCOMPARE(DropTriggerStatement("APP", "T"), QStringLiteral("drop trigger \"APP\".\"T\""));
}

QTEST_GUILESS_MAIN(TstTriggerText)
#include "tst_triggertext.moc"
