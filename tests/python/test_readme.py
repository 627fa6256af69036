"""The README's section "From Python": its example runs as shown."""

import doctest
import re

from support import ROOT


def test_the_readmes_example_prints_what_it_shows():
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    section = re.search(r"^## From Python\n(.*?)^## ", text, re.S | re.M).group(1)
    blocks = re.findall(r"^```pycon\n(.*?)^```", section, re.S | re.M)
    assert blocks, "no example in the README's From Python"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for k, block in enumerate(blocks):
        runner.run(parser.get_doctest(block, {}, f"README From Python, example {k + 1}", "README.md", 0))
    failed, tried = runner.summarize(verbose=False)
    assert tried > 0 and failed == 0
