/*
 * These tests register listeners for parameter events on a fake unit, send events and compare what
 * was heard. Each Ear is the user data of one listener, and Listen appends to it, optionally
 * disposing its own listener from inside the call. The tests look at the ears straight after
 * AUEventListenerNotify without running a loop, so they depend on delivery being finished when it
 * returns. The fixture disposes listeners that are still alive before it disposes the unit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakeUnit.h"

namespace
{

// One delivery, flattened from the event so that whole sequences can be compared, order included.
struct Heard
{
  void* object;
  AudioUnitEventType type;
  AudioUnitParameterID parameter;
  AudioUnitParameterValue value;
  bool operator==(const Heard&) const = default;
};

struct Ear
{
  std::vector<Heard> heard;
  // Null means there is nothing to dispose; Listen and TearDown both rely on that to avoid
  // disposing a listener twice.
  AUEventListenerRef self = nullptr;
  bool disposeOnFirstCall = false;
};

void Listen(void* userData, void* object, const AudioUnitEvent* event, UInt64,
            AudioUnitParameterValue value)
{
  auto* ear = static_cast<Ear*>(userData);
  // Copied before the disposal below, so the call that ends the listener is still counted. Reading
  // mParameter is right only for parameter events, the sole kind sent here.
  ear->heard.push_back(
      {object, event->mEventType, event->mArgument.mParameter.mParameterID, value});
  if (ear->disposeOnFirstCall)
  {
    AUListenerDispose(ear->self);
    ear->self = nullptr;
  }
}

// The unit may be null, which one test uses for an event that matches no registration.
AudioUnitEvent ParameterEvent(AudioUnitEventType type, AudioUnit unit, AudioUnitParameterID id)
{
  AudioUnitEvent event{};
  event.mEventType = type;
  event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
  return event;
}

class AUEventListener : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Registered once per process by the first SetUp that runs; later tests only make new
    // instances of it.
    static AudioComponent component = []
    {
      const AudioComponentDescription d = {kAudioUnitType_MusicDevice, FourCC("Evnt"),
                                           FourCC("Test"), 0, 0};
      return AudioComponentRegister(&d, CFSTR("Test: Events"), 1, fake::Factory);
    }();
    ASSERT_EQ(AudioComponentInstanceNew(component, &mUnit), noErr);
    // Written directly rather than through a call. ParameterEvent carries no value, so a listener
    // that hears 0.25 must have been given what the unit holds.
    fake::UnitBehind(mUnit).parameters[1] = 0.25f;
  }
  void TearDown() override
  {
    for (Ear* ear : {&mFirst, &mSecond})
    {
      if (ear->self)
        AUListenerDispose(ear->self);
    }
    AudioComponentInstanceDispose(mUnit);
  }
  // The listener keeps the address of the ear, so the ear must outlive it; the fixture's members
  // do.
  AUEventListenerRef Create(Ear& ear)
  {
    EXPECT_EQ(AUEventListenerCreate(Listen, &ear, nullptr, nullptr, 0.005f, 0.005f, &ear.self),
              noErr);
    return ear.self;
  }

  AudioUnit mUnit = nullptr;
  Ear mFirst, mSecond;
  // Only the addresses matter: they tell registrations of one listener apart.
  int mObjectA = 0, mObjectB = 0;
};

TEST_F(AUEventListener, DeliversMatchingEventsWithTheValueReadFromTheUnit)
{
  Create(mFirst);
  const AudioUnitEvent change = ParameterEvent(kAudioUnitEvent_ParameterValueChange, mUnit, 1);
  // The wildcard covers the parameter id only. The unit must still match, as the event with a null
  // unit shows further down.
  const AudioUnitEvent anyGesture = ParameterEvent(kAudioUnitEvent_BeginParameterChangeGesture,
                                                   mUnit, kAUParameterListener_AnyParameter);
  ASSERT_EQ(AUEventListenerAddEventType(mFirst.self, &mObjectA, &change), noErr);
  ASSERT_EQ(AUEventListenerAddEventType(mFirst.self, &mObjectA, &change), noErr);  // kept once
  ASSERT_EQ(AUEventListenerAddEventType(mFirst.self, &mObjectB, &anyGesture), noErr);

  AUEventListenerNotify(nullptr, nullptr, &change);
  AUEventListenerNotify(nullptr, nullptr, &change);  // one call each: the duplicate was not kept
  const AudioUnitEvent otherParameter =
      ParameterEvent(kAudioUnitEvent_ParameterValueChange, mUnit, 2);
  AUEventListenerNotify(nullptr, nullptr, &otherParameter);  // not listened for
  const AudioUnitEvent gesture =
      ParameterEvent(kAudioUnitEvent_BeginParameterChangeGesture, mUnit, 3);
  AUEventListenerNotify(nullptr, nullptr, &gesture);
  const AudioUnitEvent otherUnit =
      ParameterEvent(kAudioUnitEvent_BeginParameterChangeGesture, nullptr, 3);
  AUEventListenerNotify(nullptr, nullptr, &otherUnit);

  // Five events give three calls: the two for parameter 1, and the gesture, whose 0 is the
  // untouched value of parameter 3.
  const std::vector<Heard> expected = {
      {&mObjectA, kAudioUnitEvent_ParameterValueChange, 1, 0.25f},
      {&mObjectA, kAudioUnitEvent_ParameterValueChange, 1, 0.25f},
      {&mObjectB, kAudioUnitEvent_BeginParameterChangeGesture, 3, 0.0f},
  };
  EXPECT_EQ(mFirst.heard, expected);

  ASSERT_EQ(AUEventListenerRemoveEventType(mFirst.self, &mObjectA, &change), noErr);
  // The second removal fails because adding the same registration twice left just one. The
  // wildcard registration is still there but is for another event type, so the count stays at
  // three.
  EXPECT_EQ(AUEventListenerRemoveEventType(mFirst.self, &mObjectA, &change), paramErr);
  AUEventListenerNotify(nullptr, nullptr, &change);
  EXPECT_EQ(mFirst.heard.size(), expected.size());
}

TEST_F(AUEventListener, SkipsTheSenderAndSurvivesDisposalDuringDelivery)
{
  const AudioUnitEvent change = ParameterEvent(kAudioUnitEvent_ParameterValueChange, mUnit, 1);
  Create(mFirst);
  Create(mSecond);
  // The first listener has two matching registrations and goes away during the first call, so
  // delivery must not go on to the second with a dead listener.
  mFirst.disposeOnFirstCall = true;
  AUEventListenerAddEventType(mFirst.self, &mObjectA, &change);
  AUEventListenerAddEventType(mFirst.self, &mObjectB, &change);  // would be the second call
  AUEventListenerAddEventType(mSecond.self, &mObjectB, &change);

  AUEventListenerNotify(mSecond.self, nullptr, &change);  // the sender is not told
  EXPECT_EQ(mFirst.heard.size(), 1u);                     // disposed itself after one call
  EXPECT_TRUE(mSecond.heard.empty());

  // No listener is named as the sender this time, so it is the object alone that keeps the second
  // ear silent.
  AUEventListenerNotify(nullptr, &mObjectB, &change);  // registrations with the sender's object
  EXPECT_TRUE(mSecond.heard.empty());
  // With no sender given, the same registration is heard, which shows the silence before came from
  // the exclusions.
  AUEventListenerNotify(nullptr, nullptr, &change);
  EXPECT_EQ(mSecond.heard.size(), 1u);
  EXPECT_EQ(mFirst.heard.size(), 1u);
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, nullptr), paramErr);
}

}  // namespace
