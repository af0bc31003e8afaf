/*
 * Checks how a session makes, replaces and tears down the objects it holds. States are made on
 * first request; at the end the scene states go first, then the others from newest to oldest, and
 * services last, so a state's destructor can still use them. Sessions nest, and the inner one is
 * current until its scope ends. Small structs note their destruction in a journal, which is read
 * after the session's block has closed.
 */
#include "platform/Session.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Prefs.h"

#include <string>
#include <vector>

namespace lumi {
namespace {

// The destructors below write through this, so a test points it at a vector that outlives the
// session before it makes any of those states.
std::vector<std::string>* journal = nullptr;

struct Counter {
  int value = 7;
};

struct Scenery {
  static constexpr int TEARDOWN = Session::SCENES;
  ~Scenery() { journal->push_back("scenery"); }
};

struct Ledger {
  int entries = 0;
  ~Ledger() { journal->push_back("ledger"); }
};

struct Reader {
  // Made after the ledger and reaching it on the way out.
  ~Reader() {
    journal->push_back("reader");
    Session::Current().state<Ledger>().entries += 1;
  }
};

struct Named {
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
};

TEST(SessionTest, EachSessionStartsItsStatesAfresh) {
  ScopedSession outer;
  Session::Current().state<Counter>().value = 42;
  {
    ScopedSession inner;
    EXPECT_EQ(Session::Current().state<Counter>().value, 7);
    Session::Current().state<Counter>().value = 1;
  }
  EXPECT_EQ(Session::Current().state<Counter>().value, 42);
  EXPECT_EQ(&Session::Current(), &outer.session());
}

TEST(SessionTest, TearsDownScenesFirstThenNewestFirst) {
  std::vector<std::string> seen;
  journal = &seen;
  {
    ScopedSession s;
    Session::Current().state<Ledger>();
    Session::Current().state<Scenery>();
    Session::Current().state<Reader>();
  }
  // The reader, newer than the ledger, still finds it on its way out.
  EXPECT_EQ(seen, (std::vector<std::string>{"scenery", "reader", "ledger"}));
  journal = nullptr;
}

TEST(SessionTest, StateRemadeDuringTeardownIsTornDownToo) {
  std::vector<std::string> seen;
  journal = &seen;
  {
    ScopedSession s;
    Session::Current().state<Reader>();
    Session::Current().state<Ledger>();
  }
  // The newer ledger goes first. The reader's destructor then asks for a ledger and so makes a
  // fresh one, which goes last.
  EXPECT_EQ(seen, (std::vector<std::string>{"ledger", "reader", "ledger"}));
  journal = nullptr;
}

TEST(SessionTest, ProvidedServicesAreFoundAndReplaced) {
  ScopedSession s;
  EXPECT_EQ(s.session().service<Named>(), nullptr);
  s.session().provide(std::make_unique<Named>("first"));
  ASSERT_NE(s.session().service<Named>(), nullptr);
  EXPECT_EQ(s.session().service<Named>()->name, "first");
  s.session().provide(std::make_unique<Named>("second"));
  EXPECT_EQ(s.session().service<Named>()->name, "second");
  EXPECT_TRUE(s.session().has<Named>());
  s.session().endAll();
  EXPECT_EQ(s.session().service<Named>(), nullptr);
}

// Saves on its way out, as a library's state may.
struct Saver {
  ~Saver() { Prefs::Current().SetInt("saved", 1); }
};

TEST(SessionTest, ServicesOutliveTheStatesAndAResetKeepsThem) {
  auto prefs = std::make_shared<Prefs>();
  auto clock = std::make_shared<FakeClock>();
  {
    ScopedSession s;
    // Made before the store: it still goes first.
    Session::Current().state<Saver>();
    Prefs::Use(prefs);
  }
  // The saver wrote this from its destructor as the session ended; the test's own reference keeps
  // the store readable afterwards.
  EXPECT_EQ(prefs->GetInt("saved"), 1);
  {
    ScopedSession s;
    Prefs::Use(prefs);
    Clock::Set(clock);
    Session::Current().state<Counter>().value = 1;
    // Throws the states away but keeps the services: the counter is back at 7, while prefs and
    // clock stay the same objects.
    Session::Current().restart();
    EXPECT_EQ(Session::Current().state<Counter>().value, 7);
    EXPECT_EQ(&Prefs::Current(), prefs.get());
    EXPECT_EQ(&Clock::Current(), clock.get());
  }
  EXPECT_NE(&Prefs::Current(), prefs.get());
  EXPECT_NE(&Clock::Current(), clock.get());
}

}  // namespace
}  // namespace lumi
