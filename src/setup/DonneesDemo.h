#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The lists the demo practice and the patient generator draw from: real French towns with their
// postal codes, common surnames and first names, streets, history items, consultation texts.
namespace DonneesDemo {

struct Ville {
    QString codePostal;
    QString nom; // upper case, without accents, as the towns dialog stores them
};

const QList<Ville>& Villes();
const QStringList& NomsDeFamille();
const QStringList& PrenomsMasculins();
const QStringList& PrenomsFeminins();
const QStringList& Voies();
const QStringList& Antecedents();
const QStringList& Professions();
// Motive, examination and conclusion of a consultation note.
const QStringList& Motifs();
const QStringList& Examens();
const QStringList& Conclusions();

// "Saint-Étienne" -> "SAINT-ETIENNE".
QString MajusculesSansAccents(const QString& texte);

} // namespace DonneesDemo
