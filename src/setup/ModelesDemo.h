#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The demo practice's letter templates: their rows in COU_MODELE_COURRIER and their files in
// the shared templates folder, with archived versions ("Backup") and a deleted one
// ("Corbeille").
namespace ModelesDemo {

enum class Proprietaire { Public, Groupe, Prive };

struct Modele {
    QString fichier;
    QString libelle;
    Proprietaire proprietaire;
    QStringList lignes;   // the letter's text, one paragraph a line
    bool recette = false; // the template used to print a receipt
};

const QList<Modele>& Modeles();
// Archived versions: file names in "Backup" and the template each one belongs to.
QList<QPair<QString, QString>> Archives();
// The file left in "Corbeille".
QString FichierCorbeille();

// A small real RTF document (Windows-1252, accents written as \'xx).
QByteArray Rtf(const QString& titre, const QStringList& lignes);

// Writes the template files, "Backup" and "Corbeille" into the folder; raises EErreur.
void EcrireFichiers(const QString& dossierModeles);

} // namespace ModelesDemo
