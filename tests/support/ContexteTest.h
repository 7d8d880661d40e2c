#pragma once

#include "contexte/Contexte.h"
#include "support/BasesTest.h"
#include "support/ServiceMessagesScripte.h"

#include <memory>

// The program context of a test, built and torn down in one place, as the program does: the
// scripted message service (owned by the context) and the connection, on a test database or
// without one.
//
//     TAVADMIN_CONTEXTE_TEST(ctx);            // on a new database of the row's "base"
//     ctx->Connexion().Execute(...);
//     ctx.messages().reponses.enqueue(...);
class TContexteTest {
public:
    // Without a database: the context's connection is never connected.
    TContexteTest();
    // On a connection the test keeps (one database shared by a test class), borrowed.
    explicit TContexteTest(TCConnexion& connexion);
    // On a new database of the backend; null after a reported failure (QTest::qFail).
    static std::unique_ptr<TContexteTest> surNouvelleBase(const QString& backend);
    ~TContexteTest();
    TContexteTest(const TContexteTest&) = delete;
    TContexteTest& operator=(const TContexteTest&) = delete;

    TContexte& operator*() const { return *m_contexte; }
    TContexte* operator->() const { return m_contexte.get(); }
    TContexte& contexte() const { return *m_contexte; }
    TServiceMessagesScripte& messages() const { return *m_messages; }
    // The test database, null for a borrowed connection or none.
    TBaseTest* base() const { return m_base.get(); }
    // A connection that reaches no database (never connected), for the failures of a lost
    // server: data classes given it fail as they would after a connection error.
    TCConnexion& connexionSansBase();

private:
    TContexteTest(std::unique_ptr<TBaseTest> base, TCConnexion* connexion);

    std::unique_ptr<TBaseTest> m_base;
    std::unique_ptr<TCConnexion> m_sansBase;
    TServiceMessagesScripte* m_messages;
    std::unique_ptr<TContexte> m_contexte;
};

// Fetches the current _data() row's "base", builds the context on a new database of that
// backend, and returns from the test when it failed.
#define TAVADMIN_CONTEXTE_TEST(variable)                                                           \
    std::unique_ptr<TContexteTest> variable = TContexteTest::surNouvelleBase(                      \
        *static_cast<QString*>(QTest::qData("base", qMetaTypeId<QString>())));                     \
    if (!variable)                                                                                 \
        return;
