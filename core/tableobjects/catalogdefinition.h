#pragma once

// The definition texts of catalogue objects: field definitions ("Name;Titel;Pflicht;Sichtbar
// [;Editor-Schreibschutz[;Werteliste]]"), sort definitions ("ORDER-BY-Ausdruck;Titel") and the
// search definition ("Spalte#Titel;Spalte#Titel"). They are program texts, never user input.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TFeldDefinition
{
    QString name;
    QString title;
    bool required = false;
    bool visible = false;
    bool editorReadOnly = false; // token 5 is "-"
    bool hasValueList = false;
    bool valueListWithEmpty = false; // the list begins with "$"
    // Key and shown text of each entry of the value list (an entry without "=" is both).
    QList<QPair<QString, QString>> values;

    static TFeldDefinition parse(const QString &definition);
};

struct TSortDefinition
{
    QString expression; // token 1, a leading "$" included
    QString title;      // token 2
    // The rows may be moved by hand in this order.
    bool isUserDefined() const
    {
        return title.contains(QLatin1String("benutzerdefiniert"), Qt::CaseInsensitive);
    }

    static TSortDefinition parse(const QString &definition);
};

// Pairs of column and title of a search definition.
QList<QPair<QString, QString>> parseSuchFeld(const QString &definition);
