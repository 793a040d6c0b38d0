/*
 * Lists who is signed in now, in a small read-only dialog. ReadActiveUsers joins the users with
 * their sign-ins that have no log-off time and returns one record per user. When the dialog is
 * shown, showEvent calls refresh, which empties the grid and fills it again from that query. A
 * failed query gives the same empty list as one without hits, so the grid is then blank.
 */
#include "signin/activeusers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"

QList<ActiveUser> ReadActiveUsers(db::Connection &connection)
{
    QList<ActiveUser> out;
    db::ResultSet rows;
    // Grouping by the user ID as well as the name keeps two people with the same display name
    // apart, while several open sign-ins of one user become one row.
    if (!connection.select(
            QStringLiteral("SELECT B.AnzeigeName AS AnzeigeName, MAX(L.LI_LoginTime) AS MaxLogin "
                           "FROM V_Benutzer B JOIN Logins L ON L.LI_UserID = B.ID "
                           "WHERE L.LI_LogoffTime IS NULL GROUP BY L.LI_UserID, B.AnzeigeName "
                           "ORDER BY B.AnzeigeName"),
            rows))
        return out;
    for (const QVariantList &row : rows.rows) {
        ActiveUser u;
        u.US_Name = row.value(0).toString().left(50);
        const QVariant v = row.value(1);
        // The time can arrive as a date-time or as text; text that is not ISO gives an invalid
        // QDateTime, and its cell stays empty.
        u.MaxLogin = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                        : QDateTime::fromString(v.toString(), Qt::ISODate);
        out << u;
    }
    return out;
}

TfrmActiveUsers::TfrmActiveUsers(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection)
{
    setWindowTitle(QStringLiteral("Angemeldete Benutzer"));
    grid = new QTableWidget(0, 2, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("Benutzer"), QStringLiteral("Angemeldet seit")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *main = new QVBoxLayout(this);
    main->addWidget(grid);
    main->addLayout(buttons);
    resize(420, 300);
}

void TfrmActiveUsers::refresh()
{
    // Emptied before the connection is tested, so without a connection no old rows remain.
    grid->setRowCount(0);
    if (!m_connection)
        return;
    const QLocale german(QLocale::German);
    for (const ActiveUser &u : ReadActiveUsers(*m_connection)) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, new QTableWidgetItem(u.US_Name));
        grid->setItem(row, 1,
                      new QTableWidgetItem(german.toString(u.MaxLogin, QStringLiteral("dd.MM.yyyy hh:mm"))));
    }
}

void TfrmActiveUsers::showEvent(QShowEvent *event)
{
    refresh();
    QDialog::showEvent(event);
}
