#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TApiLec;

// What the user page does around the card reader: starts a reading, asks the PIN when the card
// wants it, shows the reader's failures in a box titled "erreur", and hands over the card link
// ("holder-card number") when the card was read.
class TLectureCPS : public QObject {
    Q_OBJECT
public:
    TLectureCPS(TApiLec& lecteur, QWidget* proprietaire);

    // False when a reading cannot start (the failure has been shown).
    bool Lire();

Q_SIGNALS:
    // The page shows its waiting panel while `enAttente`.
    void Attente(bool enAttente);
    void Lue(const QString& lienCPS);
    void Echec(const QString& erreur);

private:
    void SurRapport();
    bool Commander(const QString& commande);
    void Signaler(const QString& erreur);

    TApiLec& m_lecteur;
    QPointer<QWidget> m_proprietaire;
};
