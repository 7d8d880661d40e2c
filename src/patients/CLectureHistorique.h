#pragma once

#include "core/Historique.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class TCConnexion;

// What the reader of the history keeps: an empty or invalid criterion keeps everything.
struct TFiltreHistorique {
    QDate depuis;         // from this day on
    QDate jusqua;         // up to this day, included
    int codeMedecin = -1; // -1: every author (0 is the system account)
    QString ecran;        // the screen or command, exactly
    QString table;        // upper case, exactly
    QString texte;        // in the label, the key or the values (case ignored)
};

// Reads the history of the changes, newest first, one page at a time: a page is one statement
// with a bounded number of rows, and the next page starts below the last code read, so that
// opening never counts or sorts the whole table (the descending index on the code answers).
class TCLectureHistorique {
public:
    static constexpr int TaillePage = 200;

    explicit TCLectureHistorique(TCConnexion& connexion);

    // The history's table is in the database.
    bool Disponible();

    // Up to taille rows matching the filter whose code is below avantCode (0: from the newest).
    // Without the values, the rows come without their text of values: a list reads them only
    // for the change opened (Valeurs), which spares Firebird a blob read per row.
    QList<TEntreeHistorique> Page(const TFiltreHistorique& filtre, int avantCode = 0,
                                  int taille = TaillePage, bool avecValeurs = true);
    // The values of one stored change.
    QList<TValeurHistorique> Valeurs(int code);
    // Every row matching the filter, page after page, newest first.
    void Parcourir(const TFiltreHistorique& filtre,
                   const std::function<void(const TEntreeHistorique&)>& action);

    // The different values the history holds, sorted: the authors (code, name), the screens and
    // the tables. Each list is one statement that steps through its column's index, one step
    // per value, never reading every row.
    QList<QPair<int, QString>> Auteurs();
    QStringList Ecrans();
    QStringList Tables();

    // The rows older than the day given (strictly before it).
    int CompterAvant(const QDate& jour);
    // Removes them and records the removal (a summary row: how many, up to which day), in one
    // unit. Returns the rows removed.
    int PurgerAvant(const QDate& jour);

private:
    // The column's distinct values, in the index's order, each with the author's name when
    // expression is given (MariaDB's statement for it, ":v" standing for the value).
    QList<QPair<QVariant, QVariant>> valeursDistinctes(const QString& colonne, bool nombre,
                                                       const QString& expression = QString());
    QList<QPair<QVariant, QVariant>> valeursParPas(const QString& colonne,
                                                   const QString& expression);

    TCConnexion& m_connexion;
};

// The operation in words: « Ajout », « Modification », « Suppression », « Résumé ».
QString LibelleOperation(OperationHistorique operation);
// A value as the page and the exports show it: « (secret modifié) » for a secret column,
// empty for NULL.
QString TexteAvant(const TValeurHistorique& valeur);
QString TexteApres(const TValeurHistorique& valeur);
// The date and time as shown: "13/12/2026 09:05:07".
QString TexteDateHistorique(const QDateTime& date);

// The CSV of the history for a spreadsheet: UTF-8 with its byte-order mark, ";" between
// quoted fields, CRLF lines, one line per changed column (the change's own fields repeated on
// each), a change without column on one line. EnteteCsvHistorique includes the mark.
QByteArray EnteteCsvHistorique();
QByteArray LignesCsvHistorique(const TEntreeHistorique& entree);

// A change as text lines for a terminal: its header, then one indented line per column.
QStringList LignesTexteHistorique(const TEntreeHistorique& entree);
