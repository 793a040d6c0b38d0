#!/usr/bin/env python3
"""Lists the slowest tests of the last ./test.sh run from the shards' results in build/test-results/.

Usage: scripts/slowest-tests.py [count] [build folder]   (default: 10, ${TESSIL_BUILD_DIR:-build})
"""
import glob
import os
import sys
import xml.etree.ElementTree as ET

count = int(sys.argv[1]) if len(sys.argv) > 1 else 10
build = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("TESSIL_BUILD_DIR", "build")
tests = []
for path in glob.glob(os.path.join(build, "test-results", "*.xml")):
    program = os.path.basename(path).rsplit("-", 1)[0]
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("result", "completed") == "completed" and case.get("status", "run") == "run":
            tests.append((float(case.get("time", "0")), program, case.get("classname") + "." + case.get("name")))
if not tests:
    sys.exit(f"no test results in {build}/test-results (run ./test.sh first)")
for seconds, program, name in sorted(tests, reverse=True)[:count]:
    print(f"{seconds:7.1f} s  {program}  {name}")
