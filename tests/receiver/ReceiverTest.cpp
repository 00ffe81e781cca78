/*
 * Supplies the main function that runs ReceiverTest's slots, without creating an application
 * object.
 */
#include "ReceiverTest.h"

#include <QTest>

QTEST_APPLESS_MAIN(ReceiverTest)
