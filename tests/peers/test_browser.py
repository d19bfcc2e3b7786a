#!/usr/bin/python3
"""Stands in for the person's web browser in sign-in tests: opens the sign-in address given,
trusting the test authority, and follows the provider's redirect to the program's loopback
listener, as a browser does once the person has signed in. Exits 0 when the last page
answered 200."""
import ssl
import sys
import urllib.request


def main():
    ca, url = sys.argv[1], sys.argv[2]
    opener = urllib.request.build_opener(
        urllib.request.HTTPSHandler(context=ssl.create_default_context(cafile=ca)))
    with opener.open(url, timeout=20) as answer:
        return 0 if answer.status == 200 else 1


if __name__ == "__main__":
    sys.exit(main())
