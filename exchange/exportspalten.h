#pragma once

// The column tables of every exchange file as data: header, source form, lookup
// (label, result column, SQL with ":1", ":2" bound), substitutions and the row query. The
// importer reads the same files by position, so these tables are the format.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>

#include "exchange/austauschdateien.h"

struct TExportFeld
{
    QString header;
    QString quelle;  // source form of the field (see tessilexport.h)
    QString tabelle; // lookup label, empty: no lookup
    QString feld;    // lookup result column
    QString sql;     // lookup SQL
    // The same lookup for all rows of the file in one statement: the key columns in source order,
    // then the result; empty: one lookup per row.
    QString vorab;
};

struct TExportDateiDef
{
    TAustauschDatei datei;
    bool anhaengen = false;       // extends the file written just before
    bool schuelerAbfrage = false; // rows from the caller's student query
    QString abfrage;              // else the row query, with ":Name" values in `werte`
    QVariantMap werte;
    QList<TExportFeld> felder;
    QList<std::array<QString, 3>> ersatz; // field, value, replacement
};

struct TExportKontext
{
    QString idListe;  // student IDs, parsed integers joined by ","
    QString sjaListe; // term IDs, parsed integers joined by ","
    int aktAbschnitt = 0;
    bool nurSichtbar = false;
    TExportArt art = eaNormal;
    QString schulform;
    int schulnr = 0;
    bool klasseZunamen = false;
};

// The files of a kind in write order; empty for the kinds that write no file.
QList<TExportDateiDef> ExportDateien(TImportExportDatenart art, const TExportKontext &k);
// Whether the kind's rows are limited by the term list.
bool BrauchtAbschnittListe(TImportExportDatenart art);
