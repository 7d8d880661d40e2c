#pragma once

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "ui/Liaisons.h"
#include "ui/OptGenericForm.h"

#include <memory>
#include <type_traits>

// A settings page over a data class D.
//
// When shown, the page creates its data (CreerDonnees), loads it (Charger), shows it (the bound
// controls, then Afficher for what the bindings do not cover) and starts unmodified. Valider
// writes the changed bound values back into the data, lets the page write the rest
// (Recueillir), then saves the data (Sauver) in one unit of work: on success the page is
// unmodified again; on failure everything written in the unit rolls back and the page keeps its
// changes. A save that reports its own error (returns false) is not reported a second time.
//
// D needs, unless the page overrides the hooks: a constructor taking the connection, Charger()
// and Sauver(bool avecTransaction), both returning whether they worked.
template <class D> class TfOptPage : public TfOptGenericForm {
public:
    TfOptPage(TContexte& contexte, QWidget* proprietaire)
        : TfOptGenericForm(proprietaire), m_contexte(contexte) {}

    TContexte& Contexte() const { return m_contexte; }
    // The page's data, created on first use.
    D& Donnees() {
        if (!m_donnees)
            m_donnees = CreerDonnees();
        return *m_donnees;
    }

    void Valider() override {
        Liaisons().ecrire();
        Recueillir();
        const QString lieu =
            QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Valider");
        const bool reussi =
            ExecuterUnite(m_contexte.Connexion(), lieu, lieu,
                          QStringLiteral("Erreur lors de l'enregistrement des paramètres.\r\n"
                                         "Détails : "),
                          true, [this] { Exiger(Sauver(Donnees())); });
        if (!reussi) {
            EchecValider();
            return;
        }
        Enregistre();
        SetModifie(false);
    }

protected:
    // A data class made otherwise than from the connection alone overrides this.
    virtual std::unique_ptr<D> CreerDonnees() {
        if constexpr (std::is_constructible_v<D, TCConnexion&>)
            return std::make_unique<D>(m_contexte.Connexion());
        else
            throw EErreur(QStringLiteral("Données de la page non créées."));
    }
    virtual bool Charger(D& donnees) { return donnees.Charger(); }
    virtual bool Sauver(D& donnees) { return donnees.Sauver(false); }
    // What the bindings do not show (lists, trees), after the bound controls.
    virtual void Afficher() {}
    // What the bindings do not write, before the save.
    virtual void Recueillir() {}
    // After a successful save (a cache to reload, a file to write).
    virtual void Enregistre() {}

    void FormShow() override {
        TfOptGenericForm::FormShow();
        Charger(Donnees());
        Liaisons().afficher();
        Afficher();
        SetModifie(false);
    }

    // Bindings of a control to a member of the data.
    template <class W, class V> void Lier(W* controle, V D::*champ) {
        Liaisons().lier(
            controle, [this, champ] { return Donnees().*champ; },
            [this, champ](const auto& valeur) { Donnees().*champ = valeur; });
    }

private:
    TContexte& m_contexte;
    std::unique_ptr<D> m_donnees;
};
