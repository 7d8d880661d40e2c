#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringView>

// JSON text byte for byte as QJsonDocument::toJson writes it, Compact or Indented, without
// building a document first: the settings file and the history write tens of thousands of rows.
// Keys come in the order of their object (QJsonObject keeps them sorted); a caller writing an
// object of its own writes its keys in that order.
namespace JsonTexte {

// A string between quotes, escaped as Qt escapes it.
void AjouterChaine(QByteArray& sortie, QStringView texte);
// A number as Qt writes an integer (within ±2^53, as QJsonValue keeps a double).
void AjouterEntier(QByteArray& sortie, qint64 valeur);
// Any value; niveau is the indentation level of the line it starts on, -1 for the compact form.
void AjouterValeur(QByteArray& sortie, const QJsonValue& valeur, int niveau);
// The compact text of a value (a lone value as it is, not wrapped).
QByteArray Compact(const QJsonValue& valeur);
// Four spaces per level.
void AjouterRetrait(QByteArray& sortie, int niveau);

} // namespace JsonTexte
