// What the object-window tests share: the real main window with the object windows registered,
// connected as the schema owner APP (a normal connection) to an embedded database holding a small
// schema, and reading the dictionary on a session of its own.
#pragma once

#include "objects/objects.h"
#include "workspace/workspacefixture.h"

#include "common/testdatabase.h"
#include "workspace/baseform.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <functional>

namespace objfixture {

// Selects the first row whose text in that column is the text; false when there is none.
inline bool selectRow(QTreeWidget* list, const QString& text, int column = 0) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(column) == text) {
            list->setCurrentItem(list->topLevelItem(i));
            return true;
        }
    }
    return false;
}

// APP owns EMP and DEPT with a few rows; USERS and SYSAUX are permanent tablespaces.
inline QStringList schemaStatements() {
    QStringList s = {
        "create user app identified by " + wsfixture::kPassword,
        "grant connect, resource, create view to app",
        "create table app.dept (deptno number(2) primary key, dname varchar2(14))",
        "create table app.emp (empno number(4) primary key, ename varchar2(10), job varchar2(9), "
        "sal number(7,2), deptno number(2))",
        "insert into app.dept values (10, 'ACCOUNTING')",
        "insert into app.dept values (20, 'RESEARCH')",
    };
    const char* const names[] = {"SMITH", "ALLEN", "WARD", "JONES", "MARTIN", "BLAKE"};
    for (int i = 0; i < 6; ++i)
        s.append(QStringLiteral("insert into app.emp values (%1, '%2', '%3', %4, %5)")
                     .arg(7000 + i)
                     .arg(QLatin1String(names[i]))
                     .arg(i % 2 ? "CLERK" : "MANAGER")
                     .arg(1000 + 100 * i)
                     .arg(i % 2 ? 10 : 20));
    return s;
}

class ObjectsFixture : public wsfixture::WorkspaceFixture {
protected:
    QString db_;
    QTreeWidgetItem* folderNode_ = nullptr;

    // A fresh database with the schema (and the further statements as SYS), the main window,
    // connected as APP, or as SYS AS SYSDBA (the tablespace lists are read on DBA connections).
    bool openSchema(const QStringList& more = {}, bool sysdba = false) {
        db_ = newDatabase(schemaStatements() + more);
        const QString user = sysdba ? QStringLiteral("SYS") : QStringLiteral("APP");
        registerRaw(db_, user);
        RegisterObjectWindows();
        openMain();
        return connectAs(db_, user, wsfixture::kPassword, sysdba ? 1 : 0);
    }

    TOrabase* database() const { return main_ ? main_->databases().current() : nullptr; }

    // Rows of a query on a session of its own, as SYS (what is committed).
    QStringList rows(const QString& sql) const {
        orv::access::Session s;
        orv::test::logon(s, db_, QStringLiteral("SYS"), wsfixture::kPassword,
                         orv::access::ConnectMode::SysDba);
        return orv::test::rowsOf(s, sql);
    }

    // Puts a window made by the test into the main window's area, as the dispatcher does.
    template <typename Form> Form* show(Form* form) {
        main_->ShowObjectWindow(form, database());
        return form;
    }

    // Down the tree: the database, its schemas, the owner's schema, the folder of that kind and
    // the object in it (each expanded on the way); null where one is missing.
    QTreeWidgetItem* objectNode(const QString& owner, int folderKind, const QString& name) {
        const auto childOf = [](QTreeWidgetItem* parent,
                                const std::function<bool(QTreeWidgetItem*)>& is) {
            if (!parent) return static_cast<QTreeWidgetItem*>(nullptr);
            parent->setExpanded(true);
            for (int i = 0; i < parent->childCount(); ++i)
                if (is(parent->child(i))) return parent->child(i);
            return static_cast<QTreeWidgetItem*>(nullptr);
        };
        QTreeWidgetItem* schemas = childOf(root(db_), [](QTreeWidgetItem* n) {
            return TMainForm::NodeKind(n) == NodeKind::SchemasFolder;
        });
        QTreeWidgetItem* schema =
            childOf(schemas, [&](QTreeWidgetItem* n) { return n->text(0) == owner; });
        QTreeWidgetItem* folder = childOf(
            schema, [&](QTreeWidgetItem* n) { return TMainForm::NodeKind(n) == folderKind; });
        folderNode_ = folder;
        return childOf(folder, [&](QTreeWidgetItem* n) { return n->text(0) == name; });
    }
    // The folder objectNode passed through last.
    QTreeWidgetItem* lastFolder() const { return folderNode_; }

    // The object windows of a type open in the area, in opening order.
    template <typename Form> QList<Form*> windows() const {
        QList<Form*> out;
        for (QMdiSubWindow* sub : main_->MDIArea->subWindowList())
            if (auto* f = qobject_cast<Form*>(sub->widget())) out.append(f);
        return out;
    }
};

} // namespace objfixture
