/*
 * Holds the factories for data sessions in registration order and creates sessions from them by
 * description, ignoring case. The order matters: the last entry serves requests that name no
 * class.
 */
#include "platform/report/datasession.h"

#include <QList>
#include <utility>

namespace report {

namespace {

QList<std::pair<QString, DataSessionFactory>> &sessionClasses()
{
    static QList<std::pair<QString, DataSessionFactory>> classes;
    return classes;
}

} // namespace

QueryDataView::~QueryDataView() = default;
DataSession::~DataSession() = default;

void registerSessionClass(const QString &description, DataSessionFactory factory)
{
    // Removing the old entry first also moves a class registered again to the end, which makes it
    // the default. An empty factory therefore only unregisters.
    unregisterSessionClass(description);
    if (factory)
        sessionClasses().append({description, std::move(factory)});
}

void unregisterSessionClass(const QString &description)
{
    auto &classes = sessionClasses();
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (qsizetype i = classes.size() - 1; i >= 0; --i) {
        if (classes.at(i).first.compare(description, Qt::CaseInsensitive) == 0)
            classes.removeAt(i);
    }
}

QStringList sessionClassNames()
{
    QStringList out;
    for (const auto &c : std::as_const(sessionClasses()))
        out << c.first;
    return out;
}

std::unique_ptr<DataSession> createSession(const QString &description)
{
    const auto &classes = sessionClasses();
    for (qsizetype i = classes.size() - 1; i >= 0; --i) {
        if (description.isEmpty() || classes.at(i).first.compare(description, Qt::CaseInsensitive) == 0)
            return classes.at(i).second();
    }
    return nullptr;
}

} // namespace report
