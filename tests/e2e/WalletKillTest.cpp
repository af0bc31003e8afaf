// Every kind of payment the wallet makes, killed (SIGKILL) at random moments
// again and again on one preference file: after each kill the file is whole,
// and what it holds says each payment was made once or not at all. A child
// process pays in a loop; the kinds whose payments leave a mark on disk are
// checked against the mark, the others against what the child had reported
// paid before it died (one payment may have landed after its last report).
// The child writes through the durable writer's thread, as the game does:
// a payment is reported when the wallet returns, so what the player could
// have seen is on the disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "economy/IAP.h"
#include "engine/AppConfig.h"
#include "engine/HeadlessTable.h"
#include "engine/Wallet.h"
#include "league/LeagueSummary.h"
#include "lobby/Bankroll.h"
#include "lobby/ReviewPrompt.h"
#include "platform/Device.h"
#include "platform/DurableWriter.h"
#include "platform/Links.h"
#include "platform/Prefs.h"
#include "platform/Purchases.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "support/MemoryWallet.h"
#include "support/QuietLobby.h"
#include "support/TestSupport.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentPanels.h"

namespace lumi {
namespace {

constexpr SceneId SCREEN{"Screen"};

constexpr int ROUNDS = 25;
constexpr int64_t BASE = 1000000000;

// A lobby whose money is the stored wallet's.
class StoredLobby : public test::QuietLobby {
 public:
  TableWallet& wallet() override { return Wallet::Current(); }
};

class WalletKill : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    file = dir->path() / "prefs";
    Prefs::Use(std::make_shared<Prefs>(file));
    test::storeBankroll(BASE);
    Prefs::Use(prefs);
  }

  // The file as the next start would find it; fails the test when it is not whole.
  Prefs disk() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    EXPECT_TRUE(Prefs::Parse(text.str(), &why).has_value()) << "the file is damaged: " << why;
    return Prefs(file);
  }
  int64_t bankroll() { return std::stoll(disk().GetString(Wallet::KEY, "-1")); }

  // Runs pay(report) in a child on the file, kills it a random moment after
  // it reports READY (unless it finished first) and returns what it
  // reported paid after that.
  static constexpr int64_t READY = INT64_MIN;
  std::vector<int64_t> killWhilePaying(const std::function<void(const std::function<void(int64_t)>&)>& pay) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      Prefs::Use(std::make_shared<Prefs>(file));
      // As in the game: saves leave on the writer's thread, and a payment
      // reported is one whose write the wallet waited for.
      DurableWriter::Main().Start();
      pay([fd = fds[1]](int64_t chips) {
        if (write(fd, &chips, sizeof chips) != sizeof chips) _exit(4);
      });
      _exit(0);
    }
    close(fds[1]);
    // The random moment counts from the end of the child's setting out, so
    // a busy machine still kills it while it pays.
    pollfd ready{fds[0], POLLIN, 0};
    int64_t first = 0;
    EXPECT_TRUE(poll(&ready, 1, 20000) == 1 && read(fds[0], &first, sizeof first) == sizeof first && first == READY)
        << "the child did not start paying";
    std::uniform_int_distribution<int> micros(200, 40000);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
    kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "status " << status;
    killed += WIFSIGNALED(status) ? 1 : 0;
    std::vector<int64_t> paid;
    int64_t chips = 0;
    while (read(fds[0], &chips, sizeof chips) == sizeof chips) paid.push_back(chips);
    close(fds[0]);
    return paid;
  }
  static int64_t sum(const std::vector<int64_t>& v) {
    int64_t s = 0;
    for (int64_t x : v) s += x;
    return s;
  }
  // What landed beyond the reports: nothing, or one whole payment of the kind.
  static void expectReportedOrOneMore(int64_t landed, int64_t reported, const std::set<int64_t>& oneOf) {
    EXPECT_TRUE(landed == reported || oneOf.count(landed - reported) == 1)
        << landed - reported << " chips beyond the " << reported << " reported paid";
  }
  void TearDown() override {
    EXPECT_GE(killed, ROUNDS / 2) << "too few runs were killed to say anything";
    Scenes::Reset();
    WorldTest::TearDown();
  }

  std::filesystem::path file;
  std::mt19937 random{20270103};
  int killed = 0;
  size_t payments = 0;
};

// The dice reward is counted up on a label that goes away mid-count.
TEST_F(WalletKill, DiceRewardsCountedUpOnAClosingScreen) {
  std::set<int64_t> rewards;
  for (int pips = 2; pips <= 12; ++pips) rewards.insert(pips * 100);
  for (int round = 0; round < ROUNDS; ++round) {
    const int64_t before = bankroll();
    const auto paid = killWhilePaying([&](const auto& report) {
      Scenes::Register(SCREEN, [] {
        SceneObject* root = Scenes::CreateRoot("Screen");
        root->Add<Bankroll>()->label = root->Add<TextLabel>("");
      });
      report(READY);
      for (int i = 0; i < 100000; ++i) {
        Scenes::LoadNow(SCREEN);
        frames(1);
        const int64_t chips = (2 + i % 11) * 100;
        Bankroll::CreditCountingUp(ChipReason::Dice, chips);
        report(chips);
        frames(3);
      }
    });
    SCOPED_TRACE(round);
    expectReportedOrOneMore(bankroll() - before, sum(paid), rewards);
    payments += paid.size();
  }
  EXPECT_GT(payments, 0u);
}

// The ad for chips: 200 chips and the alert that says so.
TEST_F(WalletKill, AdRewards) {
  for (int round = 0; round < ROUNDS; ++round) {
    const int64_t before = bankroll();
    const auto paid = killWhilePaying([&](const auto& report) {
      report(READY);
      for (int i = 0; i < 100000; ++i) {
        Bankroll::CreditWithAlert(ChipReason::Ad, 200);
        report(200);
      }
    });
    SCOPED_TRACE(round);
    expectReportedOrOneMore(bankroll() - before, sum(paid), {200});
    payments += paid.size();
  }
  EXPECT_GT(payments, 0u);
}

// Store packs, every transaction handed over twice, and the one a kill
// interrupted handed over again by the next start, as a store does until
// the purchase is consumed. The child reports what each hand-over credited.
TEST_F(WalletKill, StorePacksEachTransactionOnce) {
  int next = 0;
  int64_t inFlight = 0;  // what the interrupted transaction had credited
  for (int round = 0; round < ROUNDS; ++round) {
    const int64_t before = bankroll();
    const int first = next;
    const auto paid = killWhilePaying([&](const auto& report) {
      Purchases::Use(std::make_shared<LocalPurchases>());
      IAP* iap = IAP::Ensure();
      Wallet& wallet = Wallet::Current();
      report(READY);
      for (int i = first; i < first + 100000; ++i) {
        const Purchases::Purchase p{"T" + std::to_string(i), "15k_chips", "poker.chips.15k2", 0};
        const int64_t was = wallet.bankroll();
        iap->ProcessPurchase(p);
        iap->ProcessPurchase(p);
        report(wallet.bankroll() - was);
      }
    });
    SCOPED_TRACE(round);
    const int64_t landed = bankroll() - before;
    expectReportedOrOneMore(landed, sum(paid), {15000});
    if (paid.empty()) {
      inFlight += landed;
    } else {
      EXPECT_EQ(paid[0], 15000 - inFlight) << "the transaction handed over again";
      for (size_t i = 1; i < paid.size(); ++i) EXPECT_EQ(paid[i], 15000);
      inFlight = landed - sum(paid);
    }
    // The next start begins with the transaction this one did not report.
    next = first + static_cast<int>(paid.size());
    payments += paid.size();
  }
  EXPECT_GT(payments, 0u);
}

// RATE THE APP pressed twice per install, the install then made anew; the
// mark is "REVIEWED", and each new install counts one more under a key of
// the test's own, in the same write.
TEST_F(WalletKill, ReviewChipsOncePerInstall) {
  for (int round = 0; round < ROUNDS; ++round) {
    killWhilePaying([&](const auto& report) {
      Links::Recorder links;
      report(READY);
      for (int i = 0; i < 100000; ++i) {
        ReviewPrompt::RateAction(nullptr);
        ReviewPrompt::RateAction(nullptr);
        Prefs& p = Prefs::Current();
        p.SetInt("REVIEWED", 0);
        p.SetInt("TEST_INSTALLS", p.GetInt("TEST_INSTALLS", 0) + 1);
        p.Save();
      }
    });
    SCOPED_TRACE(round);
    Prefs d = disk();
    EXPECT_EQ(bankroll() - BASE, 2000 * (d.GetInt("TEST_INSTALLS", 0) + d.GetInt("REVIEWED", 0)));
  }
  EXPECT_GT(disk().GetInt("TEST_INSTALLS", 0), 0) << "nothing was paid";
}

// A league's reward, owed in "LEAGUE_CHIPS_WON" and paid by the end step:
// what is paid and what is still owed add up to every reward ever owed.
TEST_F(WalletKill, LeagueRewardsPaidOrStillOwed) {
  for (int round = 0; round < ROUNDS; ++round) {
    killWhilePaying([&](const auto& report) {
      // The new league it asks for goes nowhere.
      Settings::Override("league.servers", "127.0.0.1:9");
      report(READY);
      for (int i = 0; i < 100000; ++i) {
        // A league ends (unless the last one's reward, left owed by a kill,
        // is still to be paid at this start).
        Prefs& p = Prefs::Current();
        if (p.GetInt("LEAGUE_CHIPS_WON", 0) == 0) {
          p.SetInt("LEAGUE_CHIPS_WON", 700);
          p.SetInt("TEST_OWED", p.GetInt("TEST_OWED", 0) + 1);
          p.Save();
        }
        LeagueSummary::leagueHasEnded() = true;
        LeagueSummary::LeagueHasPossiblyEnded0();
        // Each end step asks for a new league on a thread of its own: not too many.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    });
    SCOPED_TRACE(round);
    Prefs d = disk();
    EXPECT_EQ(bankroll() - BASE + d.GetInt("LEAGUE_CHIPS_WON", 0), 700 * d.GetInt("TEST_OWED", 0));
  }
  EXPECT_GT(disk().GetInt("TEST_OWED", 0), 0) << "nothing was paid";
}

// A cash table's hands, the hero calling every bet, with the disk made slow
// by a large write queued as each hand starts: she is told a hand has ended
// (the host's "hand ends") only once the chips it left are on the disk.
// Each hand's number goes to the store as it starts; the child reports the
// number and what she has in all (bankroll and chips on the table) as each
// hand ends. After a kill the disk is at that hand or a later one, and at
// that hand it holds exactly what she was told.
class HandLobby : public StoredLobby {
 public:
  std::function<void(int64_t)> report;
  int64_t hand = 0;
  std::filesystem::path ballast;
  void handStarted(const Game&) override {
    Prefs& p = Prefs::Current();
    p.SetString("TEST_HAND", std::to_string(++hand));
    p.Save();
    DurableWriter::Main().Replace(ballast, std::string(4 << 20, 'x'), 0600);
  }
  void handEnded(const Game&) override {
    // Told while the hand's last save is still on its way: the fault itself.
    if (!DurableWriter::Main().Done(Prefs::Current().SavedTicket())) _exit(9);
    Wallet& w = Wallet::Current();
    // The kill's moment counts from the first hand's end, however slow the build.
    if (!started) report(ready);
    started = true;
    report(hand * TOTALS + w.bankroll() + w.chipsOnTable());
  }
  int64_t ready = 0;  // what says the child is under way
  bool started = false;
  static constexpr int64_t TOTALS = 4000000000;
};

TEST_F(WalletKill, CashTableHandsEndOnlyOnceTheirChipsAreSaved) {
  int checked = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    const auto paid = killWhilePaying([&](const auto& report) {
      HandLobby lobby;
      lobby.report = report;
      lobby.ready = READY;
      lobby.ballast = dir->path() / "ballast";
      lobby.hand = std::stoll(Prefs::Current().GetString("TEST_HAND", "0"));
      Wallet& wallet = Wallet::Current();
      Game::SetTableBlinds(1);
      for (;;) {
        // As the lobby does at its start, and then at the table's door.
        wallet.cashOut();
        if (!wallet.buyIn(1)) _exit(7);
        TableSetup setup;
        setup.host = &lobby;
        HeadlessTable table(std::move(setup));
        table.seat({static_cast<int>(wallet.chipsOnTable()), 2000, 2000, 2000, 2000, 2000});
        table.frames(1);
        Game& game = table.game();
        do {
          game.NewHand();
          const int64_t ended = lobby.hand;
          bool pressed = false;
          const bool over = table.runUntil(
              [&] {
                // Frames take time, as on a screen.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                if (game.waitingForHero() && !pressed) {
                  pressed = true;
                  game.TakeAction();
                } else if (!game.waitingForHero()) {
                  pressed = false;
                }
                return game.waitingForNextHand() && lobby.hand > ended;
              },
              40000, 0.25f);
          if (!over) _exit(8);
          // She looks at the result a moment before the next hand.
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (game.stack(0) > 0 && table.view().control(TableControl::NewHand) == ControlState::Shown);
      }
    });
    SCOPED_TRACE(round);
    if (paid.empty()) continue;
    const int64_t hand = paid.back() / HandLobby::TOTALS, total = paid.back() % HandLobby::TOTALS;
    Prefs d = disk();
    const int64_t onDisk = std::stoll(d.GetString("TEST_HAND", "0"));
    EXPECT_GE(onDisk, hand) << "the disk is behind a hand she was told had ended";
    if (onDisk == hand) {
      ++checked;
      EXPECT_EQ(std::stoll(d.GetString(Wallet::KEY, "-1")) + d.GetInt(Wallet::CHIPS_ON_TABLE, 0), total)
          << "hand " << hand << " ended with other chips than the disk holds";
    }
  }
  EXPECT_GT(checked, 0) << "no kill fell between two hands";
}

class TournamentKill : public WalletKill {
 protected:
  // The tournament edition, with a roster of its own (in the child only).
  static void roster() {
    Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
    Tournament::roster().RandomOpponentIndex = [](int) { return 1; };
    Tournament::roster().ReturnName = [](int i) { return "Char" + std::to_string(i); };
    Tournament::roster().ReturnSprite = [](int) { return std::string("face"); };
  }
};

// Tournament 1's fee: taken in the write that makes it the running
// tournament, so every fee taken is a tournament entered.
TEST_F(TournamentKill, FeesEachForATournamentEntered) {
  const int64_t fee = Tournament::entryCosts[1];
  for (int round = 0; round < ROUNDS; ++round) {
    killWhilePaying([&](const auto& report) {
      roster();
      StoredLobby lobby;
      report(READY);
      for (int i = 0; i < 100000; ++i) {
        Tournament::selectTournament(1, lobby);
        Prefs& p = Prefs::Current();
        if (p.GetInt("activeTournamentNum", -1) != 1) _exit(5);
        p.SetInt("activeTournamentNum", -1);
        p.SetInt("TEST_ENTRIES", p.GetInt("TEST_ENTRIES", 0) + 1);
        p.Save();
      }
    });
    SCOPED_TRACE(round);
    Prefs d = disk();
    const int entered = d.GetInt("TEST_ENTRIES", 0) + (d.GetInt("activeTournamentNum", -1) == 1 ? 1 : 0);
    EXPECT_EQ(BASE - bankroll(), fee * entered);
  }
  EXPECT_GT(disk().GetInt("TEST_ENTRIES", 0), 0) << "nothing was paid";
}

// The freeroll's third place, paid when its result is shown; the mark is
// "tournamentResultShown", cleared with a count of the test's own.
TEST_F(TournamentKill, PrizesOncePerResult) {
  for (int round = 0; round < ROUNDS; ++round) {
    killWhilePaying([&](const auto& report) {
      roster();
      Tournament::createTournament(0);
      report(READY);
      for (int i = 0; i < 100000; ++i) {
        // Two opponents left with chips: she placed third.
        Tournament::playerStack() = 0;
        Tournament::opponentStacks().assign(49, 0);
        Tournament::opponentStacks()[0] = Tournament::opponentStacks()[2] = 1000;
        Tournament::updateStats();
        TournamentMain::tournamentOver() = true;
        TournamentMain main;
        // 0: shown and paid before the last kill, not paid again.
        if (const int prize = main.showResult(); prize != 3000 && prize != 0) _exit(6);
        Prefs& p = Prefs::Current();
        p.SetInt(Tournament::RESULT_SHOWN, 0);
        p.SetInt("TEST_RESULTS", p.GetInt("TEST_RESULTS", 0) + 1);
        p.Save();
      }
    });
    SCOPED_TRACE(round);
    Prefs d = disk();
    EXPECT_EQ(bankroll() - BASE, 3000 * (d.GetInt("TEST_RESULTS", 0) + d.GetInt(Tournament::RESULT_SHOWN, 0)));
  }
  EXPECT_GT(disk().GetInt("TEST_RESULTS", 0), 0) << "nothing was paid";
}

// Grandma's cookies: three eaten, then baked, an hour and more apart. Out of
// cookies, the time of the last one is always this round's, so no kill
// gives a refill before the hour is up.
TEST_F(WalletKill, CookiesNeverOutWithAnOldRefillTime) {
  constexpr int HOUR_AND_MORE = 4000;
  for (int round = 0; round < ROUNDS; ++round) {
    // Each round's child starts later than anything an earlier one wrote.
    clock->Advance(1000000);
    killWhilePaying([&](const auto& report) {
      Wallet& wallet = Wallet::Current();
      report(READY);
      for (int i = 0; i < 100000; ++i) {
        clock->Advance(HOUR_AND_MORE);
        // Left out of cookies by the last kill: the hour is up, she has them back.
        if (wallet.cookies() == 0) wallet.bakeCookies();
        Prefs& p = Prefs::Current();
        p.SetInt("TEST_NOW", Util::NowInSeconds());
        p.Save();
        while (wallet.useCookie()) {
        }
        wallet.bakeCookies();
      }
    });
    SCOPED_TRACE(round);
    Prefs d = disk();
    const int cookies = d.GetInt(Wallet::COOKIES, 3);
    EXPECT_GE(cookies, 0);
    EXPECT_LE(cookies, 3);
    if (cookies == 0) {
      EXPECT_EQ(d.GetInt(Wallet::COOKIES_GONE_TIME, 0), d.GetInt("TEST_NOW", -1));
    }
  }
}

}  // namespace
}  // namespace lumi
