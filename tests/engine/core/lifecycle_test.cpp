/*
 * Fixes the order in which objects and components get their lifecycle calls, by comparing recorded
 * hook names with exact lists. A recorder component writes each hook into a shared log and can
 * then run a callback, which lets a test change the tree in the middle of a walk. Most cases build
 * a small tree, run one frame, empty the log, act, and look at what was added. Destruction is
 * deferred, so its hooks show up only once the world is flushed or torn down. The later tests
 * cover handles, queries, path lookup and moves between parents.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Log = std::vector<std::string>;

// Records every hook as "tag.Hook"; `on` lets a case act from inside a hook.
class Recorder : public Component {
public:
    // Keeps a bare pointer to the log, so the log must outlive the component, including the hooks
    // sent at teardown.
    Recorder(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    // Called with the bare hook name, without the tag.
    std::function<void(std::string_view hook)> on;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // One hook serves both directions, so the flag is turned into two names to tell them apart in
    // the log.
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    // Writes the entry before running the callback. A callback that throws therefore still leaves
    // its hook in the log, and entries caused by the callback come after it.
    void Note(std::string_view hook) {
        log_->push_back(tag_ + "." + std::string(hook));
        if (on) on(hook);
    }
    Log* log_;
    std::string tag_;
};

// Adds nothing of its own; it exists so that queries by base type and by derived type can give
// different answers.
class DerivedRecorder : public Recorder {
public:
    using Recorder::Recorder;
};

// r
// +-- a
// |   +-- a1
// +-- b
struct Tree {
    Log log;  // before the world: its teardown still logs
    // Create takes no world argument, yet the objects land in this one, so it has to be
    // constructed before the members below. Members are initialised in the order they are
    // declared.
    World world;
    Object* r = Object::Create("r");
    Object* a = Object::Create("a", r);
    Object* a1 = Object::Create("a1", a);
    Object* b = Object::Create("b", r);
    Recorder* rc = nullptr;
    Recorder* ac = nullptr;
    Recorder* a1c = nullptr;
    Recorder* bc = nullptr;

    // The active flag is set before any component is added. With false nothing wakes yet; with
    // true each recorder gets Awake and OnEnable as soon as it is added.
    explicit Tree(bool start_active = true) {
        r->SetActive(start_active);
        rc = r->AddComponent<Recorder>(&log, "r");
        ac = a->AddComponent<Recorder>(&log, "a");
        a1c = a1->AddComponent<Recorder>(&log, "a1");
        bc = b->AddComponent<Recorder>(&log, "b");
    }
    // Hands out the entries so far and leaves the log empty, so each check sees only what happened
    // since the last one.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
};

TEST(Lifecycle, ActivatingAnInactiveTreeWakesParentsFirst) {
    Tree t(false);
    EXPECT_TRUE(t.log.empty()) << "nothing may wake under an inactive root";
    // The walk goes depth first, and each object gets both Awake and OnEnable before its children
    // get anything.
    t.r->SetActive(true);
    EXPECT_THAT(t.Take(), ElementsAre("r.Awake", "r.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake",
                                      "a1.OnEnable", "b.Awake", "b.OnEnable"));
    // Start waits for the first update. All pending Start calls run before the first Update, so no
    // Update sees a component that has not started.
    t.world.RunUpdate();
    t.world.RunLateUpdate();
    EXPECT_THAT(t.Take(), ElementsAre("r.Start", "a.Start", "a1.Start", "b.Start", "r.Update",
                                      "a.Update", "a1.Update", "b.Update", "r.LateUpdate",
                                      "a.LateUpdate", "a1.LateUpdate", "b.LateUpdate"));
    // The second frame has no Start entries: it is sent once.
    t.world.RunUpdate();
    EXPECT_THAT(t.Take(), ElementsAre("r.Update", "a.Update", "a1.Update", "b.Update"));
}

struct TransitionCase {
    const char* name;
    std::function<void(Tree&)> act;  // run after the tree is awake and started
    Log expected;                    // hooks from act plus the end-of-frame flush
};

class LifecycleTransitions : public ::testing::TestWithParam<TransitionCase> {};

// The first frame uses up Awake, OnEnable, Start and one Update, so the list compared holds only
// what the case itself causes.
TEST_P(LifecycleTransitions, CallOrder) {
    Tree t;
    t.world.RunUpdate();
    t.Take();
    GetParam().act(t);
    // Runs for every case, also those that destroy nothing; there it must add no entries.
    t.world.FlushDestroyed();
    EXPECT_THAT(t.Take(), ElementsAreArray(GetParam().expected));
}

// Each case's name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tree, LifecycleTransitions,
    ::testing::Values(TransitionCase{"DeactivateRootDisablesChildrenFirstLastChildFirst",
                                     [](Tree& tree) { tree.r->SetActive(false); },
                                     {"b.OnDisable", "a1.OnDisable", "a.OnDisable", "r.OnDisable"}},
                      TransitionCase{"ReactivateSendsOnlyOnEnable",
                                     [](Tree& tree) {
                                         // Awake was already sent and is not repeated. Going off
                                         // runs child first, coming back runs parent first.
                                         tree.a->SetActive(false);
                                         tree.a->SetActive(true);
                                     },
                                     {"a1.OnDisable", "a.OnDisable", "a.OnEnable", "a1.OnEnable"}},
                      TransitionCase{"DeactivatingUnderInactiveParentSendsNothing",
                                     [](Tree& tree) {
                                         tree.r->SetActive(false);
                                         // Drops the four OnDisable entries of the root, which are
                                         // not what this case is about.
                                         tree.log.clear();
                                         // With r off, a is already inactive in the hierarchy, so
                                         // flipping its own flag changes nothing for its
                                         // components.
                                         tree.a->SetActive(false);
                                         tree.a->SetActive(true);
                                     },
                                     {}},
                      TransitionCase{"DestroyIsDeferredThenDisablesAndDestroysChildrenFirst",
                                     [](Tree& tree) {
                                         // The mark reaches the whole subtree at once, while the
                                         // hooks wait for the flush. There every OnDisable is sent
                                         // before the first OnDestroy.
                                         Object::Destroy(tree.r);
                                         EXPECT_TRUE(tree.log.empty())
                                             << "destroy must wait for the end of the frame";
                                         EXPECT_TRUE(tree.a1->IsDestroying());
                                     },
                                     {"b.OnDisable", "a1.OnDisable", "a.OnDisable", "r.OnDisable",
                                      "b.OnDestroy", "a1.OnDestroy", "a.OnDestroy", "r.OnDestroy"}},
                      TransitionCase{"DestroyInactiveSubtreeSkipsOnDisable",
                                     [](Tree& tree) {
                                         tree.a->SetActive(false);
                                         // The OnDisable calls were sent by the deactivation
                                         // above, so the flush must send only OnDestroy.
                                         tree.log.clear();
                                         Object::Destroy(tree.a);
                                     },
                                     {"a1.OnDestroy", "a.OnDestroy"}},
                      TransitionCase{"DisablingAComponentTouchesOnlyIt",
                                     [](Tree& tree) {
                                         tree.ac->SetEnabled(false);
                                         // Repeats the call on purpose: only a real change of
                                         // state sends OnDisable, so one entry is expected. The
                                         // child a1 is not affected.
                                         tree.ac->SetEnabled(false);
                                     },
                                     {"a.OnDisable"}},
                      TransitionCase{"DestroyOneComponent",
                                     [](Tree& tree) { Object::Destroy(tree.ac); },
                                     {"a.OnDisable", "a.OnDestroy"}},
                      TransitionCase{
                          "PauseAndQuitReachAwakeComponentsOfActiveObjects",
                          [](Tree& tree) {
                              // Takes b out of the broadcast, which is why neither of its hooks is
                              // in the list.
                              tree.b->SetActive(false);
                              tree.log.clear();
                              tree.world.BroadcastPause(true);
                              tree.world.BroadcastQuit();
                          },
                          {"r.Pause", "a.Pause", "a1.Pause", "r.Quit", "a.Quit", "a1.Quit"}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(Lifecycle, NeverAwakeComponentGetsNoOnDestroy) {
    Log log;
    World world;
    Object* o = Object::Create("o");
    // Must come before the component is added, otherwise Awake would run straight away. OnDestroy
    // is only sent to a component that had its Awake.
    o->SetActive(false);
    o->AddComponent<Recorder>(&log, "c");
    Object::Destroy(o);
    world.FlushDestroyed();
    EXPECT_TRUE(log.empty());
}

TEST(Lifecycle, ComponentAddedDuringActivationWalkGetsItsCallsAfterTheWalk) {
    Tree t(false);
    Recorder* late = nullptr;
    t.ac->on = [&](std::string_view hook) {
        // The component joins b before the walk has reached b. It still has to wait until the walk
        // is over, so its calls come last. The null check keeps it to a single addition.
        if (hook == "OnEnable" && !late) late = t.b->AddComponent<Recorder>(&t.log, "late");
    };
    t.r->SetActive(true);
    EXPECT_THAT(t.Take(),
                ElementsAre("r.Awake", "r.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake",
                            "a1.OnEnable", "b.Awake", "b.OnEnable", "late.Awake", "late.OnEnable"));
    // From here on the late component is an ordinary one: it starts with the others and updates
    // right after b, whose object it shares.
    t.world.RunUpdate();
    EXPECT_THAT(t.Take(),
                ElementsAre("r.Start", "a.Start", "a1.Start", "b.Start", "late.Start", "r.Update",
                            "a.Update", "a1.Update", "b.Update", "late.Update"));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    Tree t;
    t.world.RunUpdate();
    t.Take();
    t.ac->on = [&](std::string_view hook) {
        if (hook == "Update") {
            t.ac->on = nullptr;
            // Object r is active and no activation walk is running, so Awake and OnEnable come at
            // once, between two Update calls. The running frame's walks leave the newcomer out,
            // LateUpdate included.
            t.r->AddComponent<Recorder>(&t.log, "late");
        }
    };
    t.world.RunUpdate();
    t.world.RunLateUpdate();
    EXPECT_THAT(t.Take(), ElementsAre("r.Update", "a.Update", "late.Awake", "late.OnEnable",
                                      "a1.Update", "b.Update", "r.LateUpdate", "a.LateUpdate",
                                      "a1.LateUpdate", "b.LateUpdate"));
    // In the next frame its Start comes before any Update, and its Update follows that of r
    // because it sits on the same object.
    t.world.RunUpdate();
    EXPECT_THAT(t.Take(), ElementsAre("late.Start", "r.Update", "late.Update", "a.Update",
                                      "a1.Update", "b.Update"));
}

TEST(Lifecycle, ReparentDuringActivationWalkIsAppliedAfterIt) {
    Tree t(false);
    t.ac->on = [&](std::string_view hook) {
        if (hook == "OnEnable") {
            // Moving b at once would change the child list while it is being walked, and b could
            // be woken twice or missed.
            t.b->SetParent(t.a1);  // moves a later sibling of the walk
            EXPECT_EQ(t.b->Parent(), t.r) << "queued while the walk runs";
        }
    };
    t.r->SetActive(true);
    // The queued move has been carried out by the time SetActive returns.
    EXPECT_EQ(t.b->Parent(), t.a1);
    EXPECT_EQ(t.r->ChildCount(), 1);
    EXPECT_TRUE(t.b->ActiveInHierarchy());
    EXPECT_THAT(t.Take(), ElementsAre("r.Awake", "r.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake",
                                      "a1.OnEnable", "b.Awake", "b.OnEnable"))
        << "every component woken exactly once";
}

TEST(Lifecycle, DeactivateAndDestroyFromCallbacksDuringWalks) {
    Tree t;
    t.world.RunUpdate();
    t.Take();
    // a1's OnDisable destroys b and re-activates r's child a: both must be
    // applied consistently after the walk.
    t.a1c->on = [&](std::string_view hook) {
        if (hook == "OnDisable") {
            t.a1c->on = nullptr;
            // Only marks b; its hooks come with the flush further down.
            Object::Destroy(t.b);
            // Asks for the opposite of what the running walk is doing. The deactivation is
            // completed first, so a.OnDisable is still sent before a.OnEnable.
            t.a->SetActive(true);
        }
    };
    t.a->SetActive(false);
    // The request made inside the hook is applied before the outer call returns, so the later
    // request wins.
    EXPECT_TRUE(t.a->ActiveSelf());
    EXPECT_TRUE(t.a->ActiveInHierarchy());
    t.world.FlushDestroyed();
    EXPECT_THAT(t.Take(), ElementsAre("a1.OnDisable", "a.OnDisable", "a.OnEnable", "a1.OnEnable",
                                      "b.OnDisable", "b.OnDestroy"));
    EXPECT_EQ(t.r->ChildCount(), 1);
}

TEST(Lifecycle, DestroyedDuringUpdateGetsNoFurtherCalls) {
    Tree t;
    t.world.RunUpdate();
    t.Take();
    t.ac->on = [&](std::string_view hook) {
        // The walk reaches b after a, so b loses its Update in this same frame. No flush follows,
        // hence no OnDisable or OnDestroy in the list.
        if (hook == "Update") Object::Destroy(t.b);
    };
    t.world.RunUpdate();
    t.world.RunLateUpdate();
    EXPECT_THAT(t.Take(), ElementsAre("r.Update", "a.Update", "a1.Update", "r.LateUpdate",
                                      "a.LateUpdate", "a1.LateUpdate"));
}

TEST(Lifecycle, FlushFromInsideUpdateWaitsForTheDestroyPhase) {
    Tree t;
    t.world.RunUpdate();
    t.Take();
    t.ac->on = [&](std::string_view hook) {
        if (hook != "Update") return;
        Object::Destroy(t.b);
        t.world.FlushDestroyed();  // would free b while the walk still holds it
        // Clear is refused in the same way, and it is not remembered: a1 still gets its Update,
        // and the flush below destroys only b.
        t.world.Clear();
    };
    t.world.RunUpdate();
    EXPECT_THAT(t.Take(), ElementsAre("r.Update", "a.Update", "a1.Update"));
    // Removes the callback so that the rest of the test runs without it.
    t.ac->on = nullptr;
    t.world.FlushDestroyed();
    EXPECT_THAT(t.Take(), ElementsAre("b.OnDisable", "b.OnDestroy"));
}

TEST(Lifecycle, ThrowingHookIsLoggedAndTheWalkGoesOn) {
    Tree t(false);
    Log errors;
    // Inside this file the plain name Log is the list of strings, so the logger has to be written
    // as engine::Log.
    const auto token = engine::Log::AddHook([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) errors.emplace_back(message);
    });
    // Both throwing hooks belong to a. Its OnEnable, Start and Update must still come, as must the
    // calls of the objects after it.
    t.ac->on = [](std::string_view hook) {
        if (hook == "Awake" || hook == "Update")
            throw std::runtime_error("bad " + std::string(hook));
    };
    t.r->SetActive(true);
    t.world.RunUpdate();
    engine::Log::RemoveHook(token);
    EXPECT_THAT(t.Take(), ElementsAre("r.Awake", "r.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake",
                                      "a1.OnEnable", "b.Awake", "b.OnEnable", "r.Start", "a.Start",
                                      "a1.Start", "b.Start", "r.Update", "a.Update", "a1.Update",
                                      "b.Update"));
    // One error for each throw, naming the hook, the object and the exception text.
    EXPECT_THAT(errors,
                ElementsAre("Awake of 'a' failed: bad Awake", "Update of 'a' failed: bad Update"));
}

TEST(Lifecycle, DestroyRequestedInOnDestroyCompletesInTheSameFlush) {
    Tree t;
    t.ac->on = [&](std::string_view hook) {
        // The request arrives while the flush is already at work, so the flush has to look for new
        // requests until none are left.
        if (hook == "OnDestroy") Object::Destroy(t.b);
    };
    Object::Destroy(t.a);
    t.world.FlushDestroyed();
    // Both children are gone after a single flush: a by the direct request, b by the one from
    // inside the hook.
    EXPECT_EQ(t.r->ChildCount(), 0);
}

TEST(Lifecycle, SiblingOrderDrivesUpdateOrder) {
    Tree t;
    t.world.RunUpdate();
    t.Take();
    // Moves b ahead of a; the update walk follows the sibling order, so b now runs before a and
    // a1.
    t.b->SetAsFirstSibling();
    EXPECT_EQ(t.b->SiblingIndex(), 0);
    EXPECT_EQ(t.a->SiblingIndex(), 1);
    t.world.RunUpdate();
    EXPECT_THAT(t.Take(), ElementsAre("r.Update", "b.Update", "a.Update", "a1.Update"));
    // An index past the end is clamped to the last place, which is 1 with two children.
    t.b->SetSiblingIndex(99);
    EXPECT_EQ(t.r->Child(1), t.b);
}

TEST(Handles, ReadNullAfterDeferredDestroyAndSurviveSlotReuse) {
    Log log;
    World world;
    Object* o = Object::Create("o");
    Recorder* c = o->AddComponent<Recorder>(&log, "c");
    Handle<Object> object_handle = o->GetHandle();
    Handle<Recorder> component_handle = c->GetHandle<Recorder>();
    Object::Destroy(o);
    // Destroy only marks the object, so handles still resolve until the flush.
    EXPECT_EQ(object_handle.Get(), o) << "alive until the end of the frame";
    EXPECT_TRUE(component_handle);
    world.FlushDestroyed();
    EXPECT_EQ(object_handle.Get(), nullptr);
    EXPECT_EQ(component_handle.Get(), nullptr);

    // Create until a new object lands in the freed slot: the old handle must
    // still read null while the new one resolves.
    Object* reused = nullptr;
    // Which slot a new object gets is not assumed, so objects are created until the index comes up
    // again, at most 64 times.
    for (int i = 0; i < 64 && !reused; ++i) {
        Object* n = Object::Create("n");
        if (n->GetHandle().Id().index == object_handle.Id().index) reused = n;
    }
    ASSERT_NE(reused, nullptr);
    // Old and new ids share the index, so a handle must compare more than that to tell the two
    // objects apart.
    EXPECT_EQ(object_handle.Get(), nullptr);
    EXPECT_EQ(reused->GetHandle().Get(), reused);
}

TEST(Handles, WorldTeardownRunsHooksAndFreesEverything) {
    // Taken as a baseline, since the count is not tied to one world; only the difference matters.
    const std::uint32_t before = Tracked::LiveCount();
    Log log;
    {
        // The inner scope destroys the world before the checks, while the log outside it is still
        // there to take the teardown hooks.
        World world;
        Object* o = Object::Create("o");
        o->AddComponent<Recorder>(&log, "c");
        Object::Create("child", o)->AddComponent<Recorder>(&log, "d");
    }
    // Teardown follows the same order as a flush: child first, and the OnDisable calls before the
    // OnDestroy calls.
    EXPECT_THAT(log, ElementsAre("c.Awake", "c.OnEnable", "d.Awake", "d.OnEnable", "d.OnDisable",
                                 "c.OnDisable", "d.OnDestroy", "c.OnDestroy"));
    EXPECT_EQ(Tracked::LiveCount(), before);
}

TEST(Queries, ComponentsByTypeIncludingSubclasses) {
    Log log;
    World world;
    Object* root = Object::Create("root");
    // The inactive object is deliberately the first child: a search that includes inactive objects
    // finds it first, and the default search must pass over it.
    Object* hidden = Object::Create("hidden", root);
    Object* shown = Object::Create("shown", root);
    hidden->SetActive(false);
    auto* hidden_derived = hidden->AddComponent<DerivedRecorder>(&log, "h");
    auto* plain = shown->AddComponent<Recorder>(&log, "p");
    auto* derived = shown->AddComponent<DerivedRecorder>(&log, "s");

    // With two matches on one object the one added first is returned; the derived one counts as a
    // Recorder too.
    EXPECT_EQ(shown->GetComponent<Recorder>(), plain);
    EXPECT_EQ(shown->GetComponent<DerivedRecorder>(), derived);
    EXPECT_EQ(shown->GetComponents<Recorder>().size(), 2u);
    EXPECT_EQ(root->GetComponentInChildren<DerivedRecorder>(), derived);
    EXPECT_EQ(root->GetComponentInChildren<DerivedRecorder>(true), hidden_derived);
    EXPECT_EQ(world.FindFirst<DerivedRecorder>(), derived);
    EXPECT_EQ(world.FindFirst<DerivedRecorder>(true), hidden_derived);
    // The search upwards begins at the object itself, since root has no recorder that could be
    // found.
    EXPECT_EQ(shown->GetComponentInParent<Recorder>(), plain);

    Object::Destroy(derived);
    // No flush has run: the mark alone hides the component. The derived one on the hidden object
    // does not stand in for it, because inactive objects are left out by default.
    EXPECT_EQ(world.FindFirst<DerivedRecorder>(), nullptr) << "a destroying component is not live";
    EXPECT_EQ(shown->GetComponent<DerivedRecorder>(), nullptr);
}

TEST(Queries, FindByPath) {
    World world;
    Object* canvas = Object::Create("main_canvas");
    Object* title = Object::Create("title_layouts", canvas);
    Object* label = Object::Create("moves_label", title);
    Object::Create("moves_label", title);  // a duplicate name: the first wins
    struct Case {
        std::string_view path;
        Object* expected;
    };
    // Each part of the path must name a child. A doubled or trailing slash makes an empty part,
    // which matches nothing and is not skipped.
    for (const Case& c :
         {Case{"title_layouts/moves_label", label}, Case{"title_layouts", title},
          Case{"title_layouts/missing", nullptr}, Case{"", nullptr},
          Case{"title_layouts//moves_label", nullptr}, Case{"title_layouts/", nullptr}}) {
        EXPECT_EQ(canvas->Find(c.path), c.expected) << c.path;
    }
    // A search from the world starts with the name of a root, while one from an object starts with
    // its children.
    EXPECT_EQ(world.Find("main_canvas/title_layouts/moves_label"), label);
    EXPECT_EQ(world.Find("nothing/title_layouts"), nullptr);
}

TEST(Tree, SetParentRefusesCycles) {
    World world;
    Object* a = Object::Create("a");
    Object* b = Object::Create("b", a);
    // Neither an object itself nor one of its descendants can become its parent. Both calls leave
    // the tree as it was.
    b->SetParent(b);
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    // Without a parent b becomes a root beside a, which makes two.
    b->SetParent(nullptr);
    EXPECT_EQ(world.RootCount(), 2);
}

TEST(Tree, MovingUnderInactiveParentDisables) {
    Log log;
    World world;
    Object* off = Object::Create("off");
    off->SetActive(false);
    Object* o = Object::Create("o");
    o->AddComponent<Recorder>(&log, "c");
    // The move changes whether o is active in the hierarchy, so OnDisable is sent, but its own
    // flag stays set.
    o->SetParent(off);
    EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_TRUE(o->ActiveSelf());
    EXPECT_THAT(log, ElementsAre("c.Awake", "c.OnEnable", "c.OnDisable"));
}

TEST(Tree, LoadSceneKeepsPersistentRoots) {
    World world;
    Object* kept = Object::Create("kept");
    // Only the root is marked. Its child survives with it, though it was never marked itself.
    kept->SetPersistent(true);
    Object::Create("child", kept);
    Object::Create("scene");
    world.LoadScene();
    // Removal of the other root is complete only after the flush, so the counts are read behind
    // it.
    world.FlushDestroyed();
    ASSERT_EQ(world.RootCount(), 1);
    EXPECT_EQ(world.Root(0), kept);
    EXPECT_EQ(kept->ChildCount(), 1);
}

TEST(Tree, TakenOutOfADyingParentStillDies) {
    World world;
    Object* parent = Object::Create("parent");
    Object* child = Object::Create("child", parent);
    Handle<Object> child_handle = child->GetHandle();
    Object::Destroy(parent);
    // The child was marked together with its parent. Moving it out to the root level does not take
    // the mark away, so the flush frees both.
    child->SetParent(nullptr);
    world.FlushDestroyed();
    EXPECT_EQ(world.RootCount(), 0);
    EXPECT_FALSE(child_handle);
}

}  // namespace
}  // namespace engine
