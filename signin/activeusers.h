#pragma once

// The users signed in at the moment (sign-ins without a log-off), newest sign-in per user.

#include <QDateTime>
#include <QDialog>
#include <QList>

class QTableWidget;

namespace db {
class Connection;
}

struct ActiveUser
{
    QString US_Name;
    QDateTime MaxLogin;
};

// Ordered by display name; empty on an error.
QList<ActiveUser> ReadActiveUsers(db::Connection &connection);

class TfrmActiveUsers : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmActiveUsers(db::Connection *connection, QWidget *parent = nullptr);
    // Reads the list into the grid (also done on showing).
    void refresh();
    QTableWidget *grid;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection *m_connection;
};
