// One application object and one message queue serve the whole test run,
// as they serve the whole run of the program.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "support.hpp"

namespace pmtest {
HAB& hab_slot();
HMQ& hmq_slot();
void register_recorder();
}  // namespace pmtest

namespace {

class Layer final : public ::testing::Environment {
 public:
  void SetUp() override {
    pmtest::hab_slot() = WinInitialize(0);
    ASSERT_NE(pmtest::hab(), NULLHANDLE);
    pmtest::hmq_slot() = WinCreateMsgQueue(pmtest::hab(), 0);
    ASSERT_NE(pmtest::hmq(), NULLHANDLE);
    pmtest::register_recorder();
  }
  void TearDown() override {
    WinDestroyMsgQueue(pmtest::hmq());
    WinTerminate(pmtest::hab());
  }
};

// Every test starts with an empty record and no hook.
class ResetRecorder final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    pmtest::received().clear();
    pmtest::set_hook(nullptr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new Layer);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetRecorder);
  return RUN_ALL_TESTS();
}
