#pragma once

// Qt's model tester on the item models a window holds, as the suites use them.

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QObject>
#include <QTableWidget>
#include <QTreeWidget>

namespace testing {

// Puts Qt's model tester, in fatal mode, on every item model and proxy under `window` that has
// none yet: from then on each change a model announces is checked against the rules of item
// models (the counts before and after rows come or go, indexes and their parents, the data of
// every role), and a model that breaks one ends the suite with the rule it broke. Called once a
// window is made, so that every case that uses the window runs under it. The models Qt's item
// widgets keep inside them are Qt's own and are left out: they clear themselves while they are
// being destroyed, which a tester still attached would read.
inline void TestItemModels(QObject* window) {
    for (QAbstractItemModel* model : window->findChildren<QAbstractItemModel*>()) {
        QObject* owner = model->parent();
        if (qobject_cast<QListWidget*>(owner) || qobject_cast<QTableWidget*>(owner) ||
            qobject_cast<QTreeWidget*>(owner))
            continue;
        if (model->findChild<QAbstractItemModelTester*>(QString(), Qt::FindDirectChildrenOnly))
            continue;
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     model);
    }
}

}  // namespace testing
