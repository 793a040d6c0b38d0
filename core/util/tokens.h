#pragma once

// Separated texts ("a;b;c") and ";"-lists used as sets. Item numbers are 1-based;
// the empty text has no items, a text ending with the separator ends with an empty item.

#include <QChar>
#include <QString>
#include <QStringList>

QString GetToken(const QString &text, const QString &separator, int n);
int TokenCount(const QString &text, const QString &separator);
int TokenIndex(const QString &text, const QString &separator, const QString &token);
void SplitToList(const QString &text, const QString &separator, QStringList &list);
int ItemCount(const QString &text, const QString &separator);
QString ItemAt(const QString &text, const QString &separator, int n);
QString GetNthItem(const QString &text, const QString &separator, int n);
int GetItemIndex(const QString &text, const QString &item, const QString &separator);
QString NextTokenFrom(const QString &text, int &position, QChar separator);
// One shared cursor: two FirstToken/NextToken scans must not be interleaved.
QString FirstToken(const QString &text, QChar separator);
QString NextToken(const QString &text, QChar separator);

// ";"-lists: whole items compared exactly.
bool IsInList(const QString &item, const QString &list);
void AddToList(QString &list, const QString &item);
void RemoveFromList(QString &list, const QString &item);
QString UnionOfLists(const QString &a, const QString &b);
QString IntersectionOfLists(const QString &a, const QString &b);
QString ListWithout(const QString &a, const QString &b);
int ListCount(const QString &list);
QString ListItem(const QString &list, int n);
bool IsEmptyText(const QString &text);

// Trims characters up to the blank at both ends (control characters and blanks only).
QString TrimBlanks(const QString &text);
